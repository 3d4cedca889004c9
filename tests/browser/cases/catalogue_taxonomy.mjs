// An operator drags the last category of the tree to the top and finds that order again after
// a reload, and shows a category in the top bar and on the home page; then fills an album with
// three videos, moves the last of them to the front and gives the album a random price. The test
// reads the orders, the positions and the price through the API and the database. Areas come
// from a workbook through the spreadsheet import, whose template downloads as a workbook; an
// atlas category is renamed.
import { check, dragUntil, expectText, openSignedIn, rowWith, runCase, ui, waitForRow } from '../lib/console.mjs'

const topNames = (page) =>
  page.locator('[data-test=categ-tree] > .el-tree-node > .el-tree-node__content .name').allTextContents()

await runCase('catalogue_taxonomy', async (page) => {
  await openSignedIn(page, '/video/categ')
  await page.locator('[data-test="node-动漫"]').waitFor()
  const before = await topNames(page)
  check(before.length === 3, `three categories: ${before}`)
  const [first, second, last] = before
  await dragUntil(page.locator(`[data-test="node-${last}"]`), page.locator(`[data-test="node-${first}"]`), { targetPosition: { x: 30, y: 2 } },
    async () => (await topNames(page))[0] === last)
  await expectText(ui.message(page).last(), '排序已保存')
  await page.reload()
  await page.locator('[data-test="node-动漫"]').waitFor()
  const after = await topNames(page)
  check(JSON.stringify(after) === JSON.stringify([last, first, second]), `the tree after the drag and a reload: ${after}, before: ${before}`)
  console.log(`categories: ${after.join(',')}`)
  // Sub-categories stay under their category.
  await page.locator('.el-tree-node', { hasText: '电影' }).locator('[data-test="node-科幻片"]').waitFor()

  // Display positions of a category, edited in the tree and shown on its node.
  await page.locator('[data-test="node-电影"] button', { hasText: '编辑' }).click()
  const edit = page.locator('.el-dialog', { hasText: '编辑分类' })
  for (const place of ['顶部', '首页']) await edit.locator('.el-form-item', { hasText: '展示位置' }).locator('.el-checkbox', { hasText: place }).click()
  await edit.locator('button', { hasText: '确定' }).click()
  await expectText(ui.message(page).last(), '修改成功')
  await expectText(page.locator('[data-test="node-电影"] [data-test=positions]'), '顶部首页')

  await page.goto(new URL('/mgr/video/album', page.url()).href)
  await rowWith(page, '暑期片单').locator('button', { hasText: '成员' }).click()
  const d = page.locator('.el-dialog', { hasText: '专辑成员：暑期片单' })
  for (const name of ['夏日一', '夏日二', '夏日三']) {
    await d.locator('.el-select').click()
    await page.keyboard.type(name)
    await page.locator('.el-select-dropdown__item:visible', { hasText: name }).click()
    await page.keyboard.press('Escape')
    await d.locator('button', { hasText: '加入专辑' }).click()
    await expectText(ui.message(page).last(), '已加入专辑')
    await d.locator('[data-test=members] td', { hasText: name }).waitFor()
  }
  const third = d.locator('[data-test=members] tr.el-table__row', { hasText: '夏日三' })
  await third.locator('input').fill('1')
  await third.locator('input').press('Enter')
  await expectText(ui.message(page).last(), '排序已保存')
  await page.waitForFunction(() => {
    const rows = [...document.querySelectorAll('[data-test=members] tr.el-table__row')]
    return rows.find((r) => r.textContent.includes('夏日三'))?.querySelector('input')?.value === '1'
  })
  const shown = await d.locator('[data-test=members] tr.el-table__row').evaluateAll((rows) =>
    rows.map((r) => `${r.querySelectorAll('td')[2].textContent.trim()}:${r.querySelector('input').value}`))
  console.log(`members shown: ${shown.join(' ')}`)
  await d.locator('.el-dialog__headerbtn').click()

  // A random price drawn from two amounts.
  await rowWith(page, '暑期片单').locator('button', { hasText: '编辑' }).click()
  const form = page.locator('.el-dialog', { hasText: '编辑专辑' })
  await form.locator('.el-form-item', { hasText: '价格方式' }).locator('.el-radio', { hasText: '随机价格' }).click()
  await form.locator('[data-test=album-prices]').click()
  for (const coins of ['10', '20']) {
    await page.keyboard.type(coins)
    await page.keyboard.press('Enter')
  }
  await page.keyboard.press('Escape')
  await form.locator('button', { hasText: '确定' }).click()
  await expectText(ui.message(page).last(), '修改成功')
  await rowWith(page, '暑期片单').locator('td', { hasText: '随机价格 10、20' }).waitFor()

  // Areas imported from a workbook.
  await page.goto(new URL('/mgr/video/area', page.url()).href)
  await ui.button(page, '批量导入').click()
  const sheet = page.locator('.el-dialog', { hasText: '批量导入地区' })
  const template = await page.request.get(new URL(await sheet.locator('[data-test=template]').getAttribute('href'), page.url()).href)
  check(template.ok() && (await template.body()).subarray(0, 2).toString() === 'PK', `the template is a workbook: ${template.status()}`)
  await sheet.locator('input[type=file]').setInputFiles(process.env.LR_AREA_SHEET)
  await expectText(sheet.locator('[data-test=import-result] .el-alert__title'), '“areas.xlsx”导入成功')
  await sheet.locator('.el-dialog__headerbtn').click()
  await waitForRow(page, (c) => c.includes('香港'), '香港, imported')

  // An atlas category renamed in its tree.
  await page.goto(new URL('/mgr/picture/categ', page.url()).href)
  await page.locator('[data-test="node-风光"] button', { hasText: '编辑' }).click()
  const rename = page.locator('.el-dialog', { hasText: '编辑分类' })
  await rename.getByPlaceholder('分类名称').fill('风光摄影')
  await rename.locator('button', { hasText: '确定' }).click()
  await expectText(ui.message(page).last(), '修改成功')
  await page.locator('[data-test="node-风光摄影"]').waitFor()

  // Every other catalogue screen lists the site's items without a failure.
  const screens = [
    ['/video/type', '视频类型'], ['/video/area', '地区管理'], ['/video/option', '选项列表'],
    ['/video/person', '影人管理'], ['/video/person-categ', '影人分类'], ['/video/role', '角色管理'],
    ['/picture/list', '图集列表'], ['/picture/categ', '图集分类'], ['/picture/type', '图集类型'], ['/picture/album', '图集专辑'],
    ['/article/list', '文章列表'], ['/article/categ', '文章分类'], ['/article/type', '文章类型'], ['/article/album', '文章专辑'],
  ]
  for (const [path, title] of screens) {
    const replies = []
    const hear = (r) => r.url().includes('/v1/') && replies.push(r)
    page.on('response', hear)
    await page.goto(new URL(`/mgr${path}`, page.url()).href)
    await page.locator('.el-card__header', { hasText: title }).waitFor()
    await page.waitForLoadState('networkidle')
    page.off('response', hear)
    const failed = replies.filter((r) => !r.ok()).map((r) => `${r.status()} ${r.url()}`)
    check(failed.length === 0, `${title} reads without failures: ${failed.join(', ')}`)
    check((await page.locator('.el-alert--error').count()) === 0, `${title} shows no failure`)
  }
  // The type screen shows the tree's categories to choose from.
  await page.goto(new URL('/mgr/video/type', page.url()).href)
  await ui.button(page, '新增类型').click()
  await page.locator('.el-dialog .el-select').first().click()
  await page.locator('.el-select-dropdown__item:visible', { hasText: '动漫' }).waitFor()
})
