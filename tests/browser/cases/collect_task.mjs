// An operator schedules a collection task a few seconds ahead through the schedule fields (every
// week day, one time of day) and sees it fire: the task list shows its last run. The test checks
// the seed site was asked and the stored schedule.
import { check, expectText, openSignedIn, runCase, ui } from '../lib/console.mjs'

// The form item of a dialog with that label.
const fieldOf = (scope, label) => scope.locator('.el-form-item', { has: scope.page().locator('.el-form-item__label', { hasText: label }) })
const dialog = (page, title) => page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: title }) })
const p2 = (n) => String(n).padStart(2, '0')
const clock = (d) => `${p2(d.getHours())}:${p2(d.getMinutes())}:${p2(d.getSeconds())}`
const day = (d) => `${d.getFullYear()}-${p2(d.getMonth() + 1)}-${p2(d.getDate())}`

await runCase('collect_task', async (page) => {
  await openSignedIn(page, '/collect/tasks')
  await ui.button(page, '新增任务').click()
  const d = dialog(page, '新增采集任务')
  await d.getByPlaceholder('1 到 30 个字').fill('每日更新')
  await fieldOf(d, '采集源').locator('.el-select').click()
  await page.locator('.el-select-dropdown__item:visible', { hasText: '定时种源' }).click()
  await d.locator('.el-radio', { hasText: '全部' }).click()
  await d.locator('.el-radio', { hasText: '每周指定日' }).click()
  for (const w of ['周一', '周二', '周三', '周四', '周五', '周六', '周日']) await d.locator('.el-checkbox', { hasText: w }).click()

  // The time last, so that it is still ahead when saved. Midnight would roll the day; the case
  // runs at any hour, so it leaves the last seconds of a day out of its choice.
  let at = new Date(Date.now() + 6000)
  if (at.getHours() === 23 && at.getMinutes() === 59 && at.getSeconds() > 40) {
    await page.waitForFunction(() => new Date().getHours() === 0, null, { timeout: 30_000 })
    at = new Date(Date.now() + 6000)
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
  // Until it fires, then its last run is shown.
  const deadline = Date.now() + 30_000
  let last = ''
  while (Date.now() < deadline) {
    last = ((await row.locator('td').nth(6).textContent()) ?? '').trim()
    if (last !== '—' && last !== '') break
    const listed = page.waitForResponse((r) => r.url().includes('/v1/collect/task/list'))
    await ui.button(page, '搜索').click()
    await listed
  }
  check(last.startsWith(day(at)), `the task shows its run, saw "${last}"`)
})
