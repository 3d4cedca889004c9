// An operator sets up two sites, moves one above the other, disables one and meets the
// platform's refusal of its delete; then, on the tag screen of the other site, adds a tag,
// imports a workbook of tags, meets the import's refusal of a bad one, and deletes a tag.
// The test reads the database for the effect.
import { check, expectText, openSignedIn, rowWith, runCase, ui, waitForNoRow, waitForRow } from '../lib/console.mjs'

const dialog = (page, title) => page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: title }) })
const names = async (page) => (await page.locator('.el-table__body-wrapper tr.el-table__row').evaluateAll((rows) =>
  rows.map((r) => r.querySelectorAll('td')[2]?.textContent.trim())))

async function addSite(page, name) {
  await ui.button(page, '新增站点').click()
  const d = dialog(page, '新增站点')
  await d.getByPlaceholder('站点名称', { exact: true }).fill(name)
  await d.getByPlaceholder('站点介绍', { exact: true }).fill(`${name}的介绍`)
  await d.locator('button', { hasText: '确定' }).click()
  await d.waitFor({ state: 'hidden' })
}

async function importSheet(page, file) {
  const d = dialog(page, '批量导入标签')
  await d.locator('input[type=file]').setInputFiles(file)
}

await runCase('catalogue_sites_tags', async (page) => {
  await openSignedIn(page, '/site')
  // The form checks the contract's bound before sending.
  await ui.button(page, '新增站点').click()
  const add = dialog(page, '新增站点')
  await add.getByPlaceholder('站点名称', { exact: true }).fill('站'.repeat(31))
  await add.locator('button', { hasText: '确定' }).click()
  await expectText(add.locator('.el-form-item__error'), '站点名称最多 30 个字')
  await add.locator('button', { hasText: '取消' }).click()
  await add.waitFor({ state: 'hidden' })

  await addSite(page, '华东站')
  await addSite(page, '华南站')
  // Newest (highest position) first; the lower one moves up.
  await waitForRow(page, (c) => c[2] === '华东站', '华东站')
  check(JSON.stringify(await names(page)) === '["华南站","华东站"]', `order before the move: ${await names(page)}`)
  await rowWith(page, '华东站').locator('button', { hasText: '上移' }).click()
  await expectText(ui.message(page).last(), '已移动')
  await page.waitForFunction(() => document.querySelector('.el-table__body-wrapper tr.el-table__row td:nth-child(3)')?.textContent.trim() === '华东站')

  // The status switch, then the delete that the platform refuses, in the server's words.
  await rowWith(page, '华东站').locator('.el-switch').click()
  await expectText(ui.message(page).last(), '已禁用')
  await rowWith(page, '华东站').locator('button', { hasText: '删除' }).click()
  await expectText(
    ui.dialog(page).locator('.el-message-box__message'),
    '确定删除站点“华东站”吗？站点内有启用的视频、图集或文章时不会删除；删除前须经平台确认站点没有被定制应用使用。',
  )
  await ui.dialog(page).locator('button', { hasText: '删除' }).click()
  await expectText(ui.message(page).last(), '删除失败，站点有定制应用在使用中，不允许被删除')
  await waitForRow(page, (c) => c[2] === '华东站', '华东站 still there')

  // Tags of 华南站.
  await page.goto(new URL('/mgr/tag', page.url()).href)
  await page.locator('[data-test=site]').click()
  await page.locator('.el-select-dropdown__item', { hasText: '华南站' }).click()
  await ui.button(page, '新增标签').click()
  const tag = dialog(page, '新增标签')
  await tag.getByPlaceholder('标签名称', { exact: true }).fill('科幻')
  await tag.locator('.el-radio', { hasText: '影片' }).click()
  await tag.locator('button', { hasText: '确定' }).click()
  await waitForRow(page, (c) => c[2] === '科幻' && c[3] === '影片', '科幻, a video tag')

  await ui.button(page, '批量导入').click()
  const href = await dialog(page, '批量导入标签').locator('[data-test=template]').getAttribute('href')
  check(href.endsWith('/v1/tag/template'), `the template link: ${href}`)
  await importSheet(page, process.env.LR_BAD_SHEET)
  await expectText(page.locator('[data-test=import-result] .el-alert__title'), '未知的模块：音乐')
  await importSheet(page, process.env.LR_GOOD_SHEET)
  await expectText(page.locator('[data-test=import-result] .el-alert__title'), '“tags.xlsx”导入成功')
  await dialog(page, '批量导入标签').locator('.el-dialog__headerbtn').click()
  await waitForRow(page, (c) => c[2] === '风景' && c[3] === '图集', '风景, imported')
  await waitForRow(page, (c) => c[2] === '动作' && c[3] === '影片', '动作, imported')

  // Two deleted at once.
  for (const name of ['科幻', '动作']) await rowWith(page, name).locator('.el-checkbox').click()
  await ui.button(page, '批量删除').click()
  await expectText(ui.dialog(page).locator('.el-message-box__message'), '确定删除选中的 2 个标签吗？')
  await ui.dialog(page).locator('button', { hasText: '删除' }).click()
  await waitForNoRow(page, (c) => c[2] === '科幻' || c[2] === '动作', '科幻 or 动作')
  await expectText(page.locator('.el-pagination__total'), '共 1 条')
})
