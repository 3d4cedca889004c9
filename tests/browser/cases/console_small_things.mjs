// Small things that cost an operator minutes: types typed with the full-width comma of a Chinese
// keyboard are three, not two; the backup buttons say why they wait; 新增模板 takes the only
// style; the site and video forms mark their required fields as the others do; the video form
// says where its years come from; the category and type screens say the order the phone site
// shows; the dashboard's links are in the console's colour; and at 1440 px the list's times and ids read whole.
import { check, expectText, keepSite, openSignedIn, runCase, ui, waitForRows } from '../lib/console.mjs'
import { installShippedStyles } from './steps/styles.mjs'

installShippedStyles(process.env.LR_STYLE_DIR)

const dialog = (page, title) => page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: title }) })
const field = (scope, label) => scope.locator('.el-form-item:visible').filter({ has: scope.page().locator('.el-form-item__label', { hasText: new RegExp(`^\\s*${label}\\s*$`) }) })

await runCase('console_small_things', async (page) => {
  await page.setViewportSize({ width: 1440, height: 900 })
  // Types of the site holding the category 电影.
  await openSignedIn(page, '/home')
  await keepSite(page, 11)
  await openSignedIn(page, '/video/type')
  await ui.button(page, '新增类型').click()
  const type = dialog(page, '新增类型')
  await field(type, '所属分类').locator('.el-select').click()
  await page.locator('.el-select-dropdown__item:visible', { hasText: '电影' }).click()
  await field(type, '类型名称').locator('input').fill('喜剧,科幻，爱情')
  await type.locator('button', { hasText: '确定' }).click()
  await expectText(ui.message(page).last(), '新增成功')
  await waitForRows(page, (rows) => ['喜剧', '科幻', '爱情'].every((n) => rows.some((c) => c.includes(n))), 'three types')
  // Where the operator orders types and categories, the console says the phone site's order.
  await expectText(page.locator('[data-test=site-order]'), '手机站按排序值从大到小显示每个分类的类型：这里排在最后的，在手机站上排在最前。')
  await openSignedIn(page, '/video/categ')
  await expectText(page.locator('[data-test=site-order]'), '手机站按排序值从大到小显示分类和子分类：这里排在最后的，在手机站上排在最前。')

  // The required fields of the site and video forms carry the asterisk.
  await openSignedIn(page, '/site')
  await ui.button(page, '新增站点').click()
  const site = dialog(page, '新增站点')
  await field(site, '站点名称').waitFor()
  check((await field(site, '站点名称').getAttribute('class')).includes('is-required'), 'the site name is marked required')
  await page.keyboard.press('Escape')
  await openSignedIn(page, '/video/list')
  await ui.button(page, '新增视频').click()
  const video = dialog(page, '新增视频')
  await field(video, '片名').waitFor()
  check((await field(video, '片名').getAttribute('class')).includes('is-required'), 'the video name is marked required')
  check(!(await field(video, '状态').getAttribute('class')).includes('is-required'), 'a choice of radios carries no asterisk')
  await field(video, '年份').locator('.hint', { hasText: '选项列表' }).waitFor()
  await page.keyboard.press('Escape')

  // Backups say why their buttons wait.
  await openSignedIn(page, '/backups')
  const why = page.locator('[data-test=backup-why]')
  await expectText(why, '先填写备份名称，再备份')
  await page.getByPlaceholder('备份名称', { exact: true }).fill('周五')
  await expectText(why, '勾选下方的表可只备份这些表')
  check(await page.locator('[data-test=backup-all]').isEnabled(), 'the whole backup can start')

  // 新增模板 with the only style chosen.
  await openSignedIn(page, '/template')
  await page.locator('.el-table__row').first().waitFor()
  await ui.button(page, '新增模板').click()
  const tpl = dialog(page, '新增模板')
  await tpl.locator('[data-test=styles] .style.chosen', { hasText: 'style1' }).waitFor()
  await page.keyboard.press('Escape')
  // The dashboard's links in the console's colour, not the browser's blue.
  await openSignedIn(page, '/home')
  const link = page.locator('[data-test=missing-settings] a').first()
  const colour = await link.evaluate((a) => getComputedStyle(a).color)
  const primary = await page.evaluate(() => {
    const probe = document.createElement('span')
    probe.style.color = 'var(--el-color-primary)'
    document.body.append(probe)
    return getComputedStyle(probe).color
  })
  check(colour === primary, `the dashboard link is ${colour}, not the console's ${primary}`)

  // At 1440 px the lists' times and the action buttons fit their cells.
  await openSignedIn(page, '/site')
  await page.locator('.el-table__row').first().waitFor()
  const cut = await page.evaluate(() =>
    [...document.querySelectorAll('.el-table__body .cell')]
      .filter((c) => /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/.test(c.textContent.trim()) && c.scrollWidth > c.clientWidth)
      .map((c) => c.textContent.trim()),
  )
  check(cut.length === 0, `times cut short: ${cut.join(', ')}`)
  const actionLines = await page.locator('.el-table__fixed-right, .el-table-fixed-column--right').locator('.el-table__body .cell, .cell').evaluateAll((cells) =>
    cells.filter((c) => c.querySelector('button')).map((c) => Math.round(c.getBoundingClientRect().height)),
  )
  check(actionLines.length > 0 && actionLines.every((h) => h <= 40), `the row buttons keep to one line: ${actionLines}`)

  // A ten-digit id keeps to one line.
  await openSignedIn(page, '/tag')
  const id = page.locator('td .cell', { hasText: '4294967290' })
  await expectText(id, '4294967290')
  const idHeight = await id.evaluate((c) => c.getBoundingClientRect().height)
  check(idHeight <= 30, `the id keeps to one line: ${idHeight} px`)

  await page.evaluate(() => localStorage.clear())
  await page.goto(new URL('/mgr/login', page.url()).href)
  await page.locator('img.code').waitFor()
})
