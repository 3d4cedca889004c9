// The account just added signs in with the initial password and finds the list as an ordinary
// operator: without the super admin's account, and refused when disabling itself.
import { check, expectText, rowWith, runCase, signInThroughForm, tableRows, ui, waitForPath, waitForRow, baseURL } from '../lib/console.mjs'

await runCase('account_signs_in', async (page) => {
  const user = process.env.LR_NEW_USER
  await page.goto(baseURL + '/mgr/admin/list')
  await waitForPath(page, '/mgr/login')
  await signInThroughForm(page, { username: user, password: 'wxyz.8076', role: '管理员' })
  await waitForPath(page, '/mgr/admin/list')
  await expectText(page.locator('[data-test=account]'), user)
  await waitForRow(page, (c) => c[0] === user, 'its own row')
  const rows = await tableRows(page)
  check(!rows.some((c) => c[0] === 'admin'), `no super admin in an ordinary operator's list: ${JSON.stringify(rows)}`)
  const own = rowWith(page, user)
  check((await own.locator('button', { hasText: '删除' }).count()) === 0, 'no delete on its own row')

  await own.locator('button', { hasText: '编辑' }).click()
  const edit = page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: '编辑管理员' }) })
  await edit.locator('.el-radio', { hasText: '禁用' }).click()
  await edit.locator('button', { hasText: '确定' }).click()
  await expectText(ui.message(page).last(), '不能禁用自己')
})
