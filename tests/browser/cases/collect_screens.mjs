// An operator adds a collection source against the seed site (LR_SEED_ADDR), reads its
// categories, binds the action films to the site's category, meets the server's refusal of a taken
// name, harvests only bound films and follows the run (its pages and films while the seed site
// holds the list's second page, then until its films are listed), browses the seed
// site and sees which films the site now holds; then schedules a task for the source a few seconds
// ahead through the schedule fields and sees it fire. The test reads the effects from the database
// and the seed site. The task form offers four times at most and no price but free.
import { check, expectText, openSignedIn, runCase, ui, waitForRows } from '../lib/console.mjs'
import * as sourceSteps from './steps/sources.mjs'

const p2 = (n) => String(n).padStart(2, '0')
const clock = (d) => `${p2(d.getHours())}:${p2(d.getMinutes())}:${p2(d.getSeconds())}`
const day = (d) => `${d.getFullYear()}-${p2(d.getMonth() + 1)}-${p2(d.getDate())}`

const seed = process.env.LR_SEED_ADDR
// The form item of a dialog with that label.
const fieldOf = (scope, label) => scope.locator('.el-form-item', { has: scope.page().locator('.el-form-item__label', { hasText: label }) })
const dialog = (page, title) => page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: title }) })
const option = (page, text) => page.locator('.el-select-dropdown__item:visible', { hasText: text })
const fillSource = (page, name) => sourceSteps.fillSource(page, name, seed)

// A form dialog opens without a red field error, also after an edit left its values behind:
// the operator sees a field's check once they leave it or send the form, which shows `error`.
async function opensQuiet(page, row, button, title, error) {
  await row.locator('button', { hasText: '编辑' }).click()
  const edit = page.locator('.el-dialog:visible', { has: page.locator('.el-dialog__title', { hasText: '编辑' }) })
  await edit.waitFor()
  await edit.locator('.el-dialog__footer button', { hasText: '取消' }).click()
  await edit.waitFor({ state: 'hidden' })
  await ui.button(page, button).click()
  const d = page.locator('.el-dialog:visible', { has: page.locator('.el-dialog__title', { hasText: title }) })
  await d.waitFor()
  // A field's check runs in a promise: give one that the opening started time to show.
  await page.waitForTimeout(300)
  const red = await d.locator('.el-form-item__error').allTextContents()
  check(red.length === 0, `${title} opens without a field error, saw ${JSON.stringify(red)}`)
  await d.locator('.el-dialog__footer button', { hasText: '确定' }).click()
  await expectText(d.locator('.el-form-item__error', { hasText: error }), error)
  await d.locator('.el-dialog__footer button', { hasText: '取消' }).click()
  await d.waitFor({ state: 'hidden' })
}

await runCase('collect_screens', async (page) => {
  await openSignedIn(page, '/collect/sources')
  const d = await fillSource(page, '测试种源')
  const read = await sourceSteps.bindActionFilmsAndSave(page, d)
  check(read[0][0] === '电影' && read[0][1] === '动作' && read[0][2] === '2', `the seed categories: ${JSON.stringify(read)}`)
  const list = page.locator('.el-card').first()
  await waitForRows(list, (r) => r.some((c) => c[1] === '测试种源' && c[5] === '主站'), 'the new source')

  // The same name again: the server's refusal as written.
  const again = await fillSource(page, '测试种源')
  await again.locator('.el-dialog__footer button', { hasText: '确定' }).click()
  await expectText(ui.message(page).last(), '采集名称已存在')
  await again.locator('.el-dialog__footer button', { hasText: '取消' }).click()
  await again.waitFor({ state: 'hidden' })

  // A harvest of bound films only, followed to its end.
  const row = list.locator('tr.el-table__row', { hasText: '测试种源' })
  await row.locator('button', { hasText: '采集' }).first().click()
  const h = dialog(page, '采集：测试种源')
  await h.locator('.el-radio', { hasText: '只入库分类已绑定的视频' }).click()
  await h.locator('button', { hasText: '开始采集' }).click()
  // The seed site holds the list's second page (the three films are on the first): the run has
  // one page of two in and no film treated yet, and shows it.
  await expectText(h.locator('[data-test=harvest-pages]'), '已采集 1/2 页，0 部影片')
  await expectText(h.locator('[data-test=harvest-state]'), '采集中')
  check((await fetch(seed + '/test/release', { method: 'POST' })).ok, 'the seed site lets the page go')
  await expectText(h.locator('[data-test=harvest-state]'), '采集完成')
  await expectText(h.locator('[data-test=harvest-counts]'), '成功 2 部，失败 1 部')
  const films = await waitForRows(h, (r) => r.length === 3, 'three films of the run')
  const byName = Object.fromEntries(films.map((c) => [c[0], c]))
  check(byName['疾风追击']?.[3] === '成功' && byName['孤城夜行']?.[3] === '成功', `bound films written: ${JSON.stringify(films)}`)
  check(byName['长街旧事']?.[3] === '失败' && byName['长街旧事']?.[4] === '分类未绑定', `the unbound series refused: ${JSON.stringify(films)}`)
  await h.locator('button', { hasText: '关闭' }).click()
  await waitForRows(list, (r) => r.some((c) => c[1] === '测试种源' && c[10] !== '—'), 'the source showing its last harvest')
  await opensQuiet(page, row, '新增采集源', '新增采集源', '请选择绑定站点')

  // The seed-site browse: what the site holds now, by category.
  await row.locator('button', { hasText: '浏览' }).click()
  const drawer = page.locator('.el-drawer', { hasText: '种源浏览：测试种源' })
  const seen = await waitForRows(drawer, (r) => r.length === 3, 'three seed films')
  const got = Object.fromEntries(seen.map((c) => [c[1], c]))
  check(got['疾风追击']?.[4] === '已绑定' && got['疾风追击']?.[5] === '已采集', `a harvested film: ${JSON.stringify(seen)}`)
  check(got['长街旧事']?.[4] === '未绑定' && got['长街旧事']?.[5] === '未采集', `the refused film: ${JSON.stringify(seen)}`)
  // A category picked asks for its films (the test reads what reached the seed site).
  const asked = page.waitForResponse((r) => r.url().includes('/v1/collect/source/movie/list') && r.url().includes('category=%E7%94%B5%E8%A7%86%E5%89%A7'))
  await drawer.locator('.el-tree-node__content', { hasText: '电视剧' }).click()
  check((await asked).status() === 200, 'the films of the series category listed')

  // A task of the source, scheduled a few seconds ahead.
  {
    await openSignedIn(page, '/collect/tasks')
    await ui.button(page, '新增任务').click()
    const d = dialog(page, '新增采集任务')
    await d.getByPlaceholder('1 到 30 个字').fill('每日更新')
    await fieldOf(d, '采集源').locator('.el-select').click()
    await option(page, '测试种源').click()
    await d.locator('.el-radio', { hasText: '全部' }).click()
    await d.locator('.el-radio', { hasText: '每周指定日' }).click()
    for (const w of ['周一', '周二', '周三', '周四', '周五', '周六', '周日']) await d.locator('.el-checkbox', { hasText: w }).click()

    // A new task is free: the other price modes are shown, not offered. Four times at most.
    const price = fieldOf(d, '价格设置')
    await price.locator('.el-radio', { hasText: '固定价格' }).click({ force: true })
    await expectText(price.locator('.el-radio.is-checked'), '免费')
    for (const mode of ['固定价格', '随机价格']) check(await price.locator('.el-radio', { hasText: mode }).locator('input').isDisabled(), `${mode} is shown but not offered`)
    const addTime = d.locator('button', { hasText: '添加时间' })
    for (let i = 0; i < 3; i++) await addTime.click()
    check((await d.getByPlaceholder('时间').count()) === 4 && (await addTime.isDisabled()), 'four times at most')
    for (let i = 0; i < 3; i++) await d.locator('.time button', { hasText: '移除' }).last().click()

    // The time last, so that it is still ahead when saved: 20 s, for a loaded machine, where the
    // steps up to the save take seconds. Midnight would roll the day; the case runs at any hour,
    // so it leaves the last seconds of a day out of its choice.
    const ahead = 20_000
    let at = new Date(Date.now() + ahead)
    if (at.getHours() === 23 && at.getMinutes() === 59 && at.getSeconds() > 40) {
      await page.waitForFunction(() => new Date().getHours() === 0, null, { timeout: 30_000 })
      at = new Date(Date.now() + ahead)
    }
    const input = d.getByPlaceholder('时间')
    await input.click()
    await input.fill(clock(at))
    await input.press('Enter')
    await expectText(fieldOf(d, '下次执行').locator('.el-form-item__content'), `${day(at)} ${clock(at)}`)
    await d.locator('.el-dialog__footer button', { hasText: '确定' }).click()
    await expectText(ui.message(page).last(), '新增成功')
    await d.waitFor({ state: 'hidden' })

    const row = page.locator('.el-card').first().locator('tr.el-table__row', { hasText: '每日更新' })
    await expectText(row.locator('td').nth(4), `每周一、二、三、四、五、六、日 ${clock(at)}`)
    // Until it fires, then its last run is shown: the list is asked again once a second. The
    // source's earlier harvest by hand shows before that, so the run is the one at or after `at`.
    const deadline = at.getTime() + 60_000
    const due = `${day(at)} ${clock(at)}`
    let last = ''
    while (Date.now() < deadline) {
      last = ((await row.locator('td').nth(6).textContent()) ?? '').trim()
      if (last !== '—' && last !== '' && last >= due) break
      const listed = page.waitForResponse((r) => r.url().includes('/v1/collect/task/list'))
      await page.waitForTimeout(1000)
      await ui.button(page, '搜索').click()
      await listed
    }
    check(last.startsWith(day(at)) && last >= due, `the task shows its run, saw "${last}"`)
    await opensQuiet(page, row, '新增任务', '新增采集任务', '请选择采集源')
  }
})
