// An operator creates a page template from a style, copies it under a new name, opens it in the
// editor, deletes the original into the recycle bin and recovers it from there.
import { check, expectText, openSignedIn, ui } from '../../lib/console.mjs'

const dialog = (page, title) => page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: title }) })
const row = (page, name) => page.locator('.el-table__body-wrapper tr.el-table__row').filter({ has: page.locator('td', { hasText: new RegExp(`^${name}$`) }) })

export async function templateSteps(page) {
  await openSignedIn(page, '/template')
  await ui.button(page, '新增模板').click()
  const d = dialog(page, '新增模板')
  await d.getByPlaceholder('名称').fill('首页模板')
  const style = d.locator('[data-test=styles] .style', { hasText: 'style1' })
  await page.waitForFunction((img) => img.complete && img.naturalWidth > 0, await style.locator('img').elementHandle())
  // The cover is a page drawn in the style's colours: its title bar in the theme colour.
  const cover = await style.locator('img').evaluate((img) => {
    const c = document.createElement('canvas')
    c.width = img.naturalWidth
    c.height = img.naturalHeight
    const g = c.getContext('2d')
    g.drawImage(img, 0, 0)
    const [r, gr, b] = g.getImageData(c.width / 2, 5, 1, 1).data
    return { w: img.naturalWidth, h: img.naturalHeight, top: [r, gr, b].map((v) => v.toString(16).padStart(2, '0')).join('') }
  })
  check(cover.w === 180 && cover.h === 320 && cover.top === '1f6feb', `the style cover: ${JSON.stringify(cover)}`)
  await style.click()
  await d.locator('.el-dialog__footer button', { hasText: '确定' }).click()
  await d.waitFor({ state: 'hidden' })
  await row(page, '首页模板').waitFor()

  // A copy under a new name.
  await row(page, '首页模板').locator('button', { hasText: '复制' }).click()
  const box = ui.dialog(page)
  await box.locator('input').fill('首页模板-副本')
  await box.locator('button', { hasText: '复制' }).click()
  await expectText(ui.message(page).last(), '复制成功')
  await row(page, '首页模板-副本').waitFor()

  // The editor opens in a new window at the template's address.
  const id = ((await row(page, '首页模板').locator('td').nth(0).textContent()) ?? '').trim()
  const opened = page.context().waitForEvent('page')
  await row(page, '首页模板').locator('button', { hasText: '编辑器' }).click()
  const editor = await opened
  await editor.waitForURL((u) => u.pathname === '/web/' && u.searchParams.get('id') === id)
  await editor.close()

  // Into the recycle bin, and back.
  await row(page, '首页模板').locator('button', { hasText: '删除' }).click()
  await ui.dialog(page).locator('button', { hasText: '删除' }).click()
  await expectText(ui.message(page).last(), '删除成功')
  await row(page, '首页模板').waitFor({ state: 'detached' })
  await openSignedIn(page, '/recycle')
  await row(page, '首页模板').locator('button', { hasText: '恢复' }).click()
  await ui.dialog(page).locator('button', { hasText: '恢复' }).click()
  await expectText(ui.message(page).last(), '已恢复')
  await row(page, '首页模板').waitFor({ state: 'detached' })
  check((await row(page, '首页模板-副本').count()) === 0, 'the copy never was in the recycle bin')
}
