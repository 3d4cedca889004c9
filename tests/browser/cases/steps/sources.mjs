// A collection source of the site 主站 against a seed site, its action films bound to the
// category 动作片, through the source form.
import { expectText, ui, waitForRows } from '../../lib/console.mjs'

const dialog = (page, title) => page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: title }) })
const fieldOf = (scope, label) => scope.locator('.el-form-item', { has: scope.page().locator('.el-form-item__label', { hasText: label }) })
const option = (page, text) => page.locator('.el-select-dropdown__item:visible', { hasText: text })

// The form of a new source filled in; the dialog.
export async function fillSource(page, name, seed) {
  await ui.button(page, '新增采集源').click()
  const d = dialog(page, '新增采集源')
  await d.getByPlaceholder('1 到 30 个字').fill(name)
  await fieldOf(d, '绑定站点').locator('.el-select').click()
  await option(page, '主站').click()
  await d.getByPlaceholder('种源站地址，如 http://127.0.0.1:9000').fill(seed)
  return d
}

// Reads the seed site's two categories into the form, binds the action films and saves; the
// categories read.
export async function bindActionFilmsAndSave(page, d) {
  await d.locator('button', { hasText: '检测并读取种源分类' }).click()
  const binds = d.locator('[data-test=bind-table]')
  const rows = await waitForRows(binds, (r) => r.length === 2 && r.some((c) => c[1] === '动作'), 'the seed categories')
  await binds.locator('tr.el-table__row', { hasText: '动作' }).locator('.el-select').first().click()
  await option(page, '动作片').click()
  await d.locator('.el-dialog__footer button', { hasText: '确定' }).click()
  await expectText(ui.message(page).last(), '新增成功')
  await d.waitFor({ state: 'hidden' })
  return rows
}
