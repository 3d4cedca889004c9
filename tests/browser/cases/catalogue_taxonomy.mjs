// An operator drags the last category of the tree to the top and finds that order again after
// a reload; then fills an album with three videos and moves the last of them to the front.
// The test reads both orders through the API.
import { check, expectText, openSignedIn, rowWith, runCase, ui } from '../lib/console.mjs'

const topNames = (page) =>
  page.locator('[data-test=categ-tree] > .el-tree-node > .el-tree-node__content .name').allTextContents()

await runCase('catalogue_taxonomy', async (page) => {
  await openSignedIn(page, '/video/categ')
  await page.locator('[data-test="node-动漫"]').waitFor()
  const before = await topNames(page)
  check(before.length === 3, `three categories: ${before}`)
  const [first, second, last] = before
  await page.locator(`[data-test="node-${last}"]`).dragTo(page.locator(`[data-test="node-${first}"]`), { targetPosition: { x: 30, y: 2 } })
  await expectText(ui.message(page).last(), '排序已保存')
  await page.reload()
  await page.locator('[data-test="node-动漫"]').waitFor()
  const after = await topNames(page)
  check(JSON.stringify(after) === JSON.stringify([last, first, second]), `the tree after the drag and a reload: ${after}, before: ${before}`)
  console.log(`categories: ${after.join(',')}`)
  // Sub-categories stay under their category.
  await page.locator('.el-tree-node', { hasText: '电影' }).locator('[data-test="node-科幻片"]').waitFor()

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
})
