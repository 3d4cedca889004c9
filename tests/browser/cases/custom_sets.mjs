// An operator adds branding sets: the form's own rule first, then a second enabled set refused
// with the server's words (on add and on enabling from the list), the first one disabled so the
// second can be enabled, and the first deleted after confirming.
import { expectText, openSignedIn, rowWith, runCase, ui, waitForNoRow, waitForRow } from '../lib/console.mjs'

// The form item labelled exactly `label` within scope (the label is looked up relative to the item).
const field = (scope, label) =>
  scope.locator('.el-form-item').filter({ has: (typeof scope.page === 'function' ? scope.page() : scope).locator('.el-form-item__label', { hasText: new RegExp(`^\\s*${label}\\s*$`) }) })

const dialog = (page, title) => page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: title }) })

async function fillSet(d, title, status) {
  await d.getByPlaceholder('后台标题，最多 30 个字').fill(title)
  const images = d.getByPlaceholder('图片路径或地址')
  await images.nth(0).fill('uploads/misc/logo.png')
  await images.nth(1).fill('uploads/misc/icon.png')
  await field(d, '状态').locator('.el-radio', { hasText: status }).click()
  await d.locator('button', { hasText: '确定' }).click()
}

await runCase('custom_sets', async (page) => {
  await openSignedIn(page, '/system/custom-sets')
  await expectText(page.locator('.count'), '共 0 条')

  await ui.button(page, '新增自定义设置').click()
  const add = dialog(page, '新增自定义设置')
  await add.locator('button', { hasText: '确定' }).click()
  await expectText(field(add, '标题').locator('.el-form-item__error'), '请填写标题')
  await fillSet(add, '品牌甲', '启用')
  await expectText(ui.message(page).last(), '新增成功')
  await waitForRow(page, (c) => c[0] === '品牌甲' && c[4] === '启用', '品牌甲, enabled')

  // A second enabled set: refused as the server words it, and the dialog stays for a change.
  await ui.button(page, '新增自定义设置').click()
  const second = dialog(page, '新增自定义设置')
  await fillSet(second, '品牌乙', '启用')
  await expectText(ui.message(page).last(), '已存在启用的自定义配置')
  await field(second, '状态').locator('.el-radio', { hasText: '禁用' }).click()
  await second.locator('button', { hasText: '确定' }).click()
  await waitForRow(page, (c) => c[0] === '品牌乙' && c[4] === '禁用', '品牌乙, disabled')

  await rowWith(page, '品牌乙').locator('button', { hasText: '启用' }).click()
  await expectText(ui.message(page).last(), '已存在启用的自定义配置')
  await rowWith(page, '品牌甲').locator('button', { hasText: '禁用' }).click()
  await waitForRow(page, (c) => c[0] === '品牌甲' && c[4] === '禁用', '品牌甲, disabled')
  await rowWith(page, '品牌乙').locator('button', { hasText: '启用' }).click()
  await waitForRow(page, (c) => c[0] === '品牌乙' && c[4] === '启用', '品牌乙, enabled')

  await rowWith(page, '品牌甲').locator('button', { hasText: '删除' }).click()
  await expectText(ui.dialog(page).locator('.el-message-box__message'), '确定删除自定义设置“品牌甲”吗？')
  await ui.dialog(page).locator('button', { hasText: '删除' }).click()
  await waitForNoRow(page, (c) => c[0] === '品牌甲', '品牌甲')
})
