// An operator manages the accounts: adds two, meets the server's refusal of a taken name,
// disables one with a new remark, resets its password, deletes the other after confirming, and
// changes his own password. The test then reads the database for the effect.
import { check, expectText, openSignedIn, rowWith, runCase, ui, waitForNoRow, waitForRow } from '../lib/console.mjs'

const dialog = (page, title) => page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: title }) })

async function addAccount(page, name, remark) {
  await ui.button(page, '新增管理员').click()
  const d = dialog(page, '新增管理员')
  await d.getByPlaceholder('4 到 18 位字母、数字或下划线').fill(name)
  await d.getByPlaceholder('备注').fill(remark)
  await d.locator('button', { hasText: '确定' }).click()
}

await runCase('admin_accounts', async (page) => {
  await openSignedIn(page, '/admin/list')
  // The super admin's own row: no edit, no delete, his own password reset allowed.
  const own = rowWith(page, '超级管理员')
  await own.waitFor()
  check((await own.locator('button', { hasText: '删除' }).count()) === 0, 'no delete on the super admin')
  check((await own.locator('button', { hasText: '编辑' }).count()) === 0, 'no edit on the super admin')
  await own.locator('button', { hasText: '重置密码' }).waitFor()

  // The form checks the name's shape before any request.
  await ui.button(page, '新增管理员').click()
  const add = dialog(page, '新增管理员')
  await add.getByPlaceholder('4 到 18 位字母、数字或下划线').fill('ab')
  await add.locator('button', { hasText: '确定' }).click()
  await expectText(add.locator('.el-form-item__error'), '用户名为 4 到 18 位字母、数字或下划线')
  await add.locator('button', { hasText: '取消' }).click()
  await add.waitFor({ state: 'hidden' })

  await addAccount(page, 'ops_keep', '白班')
  await expectText(ui.message(page).last(), '新增成功')
  await waitForRow(page, (c) => c[0] === 'ops_keep' && c[1] === '管理员' && c[2] === '启用' && c[3] === '白班', 'ops_keep, enabled')
  await addAccount(page, 'ops_temp', '临时')
  await waitForRow(page, (c) => c[0] === 'ops_temp', 'ops_temp')

  // A taken name: the server's refusal as written, and the dialog stays for a correction.
  await addAccount(page, 'ops_keep', '重复')
  await expectText(ui.message(page).last(), '该用户名已存在')
  const again = dialog(page, '新增管理员')
  await again.locator('button', { hasText: '取消' }).click()
  await again.waitFor({ state: 'hidden' })

  // Disable with a new remark.
  await rowWith(page, 'ops_keep').locator('button', { hasText: '编辑' }).click()
  const edit = dialog(page, '编辑管理员')
  check(await edit.getByPlaceholder('4 到 18 位字母、数字或下划线').isDisabled(), 'the name cannot change')
  await edit.locator('.el-radio', { hasText: '禁用' }).click()
  await edit.getByPlaceholder('备注').fill('夜班值守')
  await edit.locator('button', { hasText: '确定' }).click()
  await waitForRow(page, (c) => c[0] === 'ops_keep' && c[2] === '禁用' && c[3] === '夜班值守', 'ops_keep, disabled')

  // Reset its password.
  await rowWith(page, 'ops_keep').locator('button', { hasText: '重置密码' }).click()
  const reset = dialog(page, '重置密码')
  await reset.getByPlaceholder('6 到 20 位').fill('newpass1')
  await reset.locator('button', { hasText: '确定' }).click()
  await expectText(ui.message(page).last(), '密码已重置')

  // Delete asks first; cancelling keeps the row.
  await rowWith(page, 'ops_temp').locator('button', { hasText: '删除' }).click()
  await expectText(ui.dialog(page).locator('.el-message-box__message'), '确定删除管理员“ops_temp”吗？')
  await ui.dialog(page).locator('button', { hasText: '取消' }).click()
  await ui.dialog(page).waitFor({ state: 'hidden' })
  await waitForRow(page, (c) => c[0] === 'ops_temp', 'ops_temp still there')
  await rowWith(page, 'ops_temp').locator('button', { hasText: '删除' }).click()
  await ui.dialog(page).locator('button', { hasText: '删除' }).click()
  await waitForNoRow(page, (c) => c[0] === 'ops_temp', 'ops_temp')
  await expectText(page.locator('.el-pagination__total'), '共 1 条')

  // The list survives a reload.
  await page.reload()
  await waitForRow(page, (c) => c[0] === 'ops_keep' && c[2] === '禁用', 'ops_keep after reload')

  // His own password, from the header: the server's refusals as written, then the change.
  const change = dialog(page, '修改密码')
  const fill = async (old, fresh, affirm) => {
    await change.getByPlaceholder('当前密码').fill(old)
    await change.getByPlaceholder('6 到 20 位新密码').fill(fresh)
    await change.getByPlaceholder('再次输入新密码').fill(affirm)
    await change.locator('button', { hasText: '确定' }).click()
  }
  await page.locator('[data-test=account]').click()
  await page.locator('.el-dropdown-menu__item', { hasText: '修改密码' }).click()
  await fill('wrongpass', 'secret99', 'secret99')
  await expectText(ui.message(page).last(), '原密码错误')
  await fill('wxyz.8076', 'secret99', 'secret98')
  await expectText(ui.message(page).last(), '输入两次密码不相同')
  await fill('wxyz.8076', 'secret99', 'secret99')
  await expectText(ui.message(page).last(), '密码已修改')
  await change.waitFor({ state: 'hidden' })
  // The session goes on.
  await page.reload()
  await waitForRow(page, (c) => c[0] === 'admin', 'the list, still signed in')
})
