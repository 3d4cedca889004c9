// The super admin adds an enabled account; the test then makes it a token.
import { expectText, openSignedIn, runCase, ui, waitForRow } from '../lib/console.mjs'

await runCase('account_added', async (page) => {
  await openSignedIn(page, '/admin/list')
  await ui.button(page, '新增管理员').click()
  const d = page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: '新增管理员' }) })
  await d.getByPlaceholder('4 到 18 位字母、数字或下划线').fill(process.env.LR_NEW_USER)
  await d.locator('button', { hasText: '确定' }).click()
  await expectText(ui.message(page).last(), '新增成功')
  await waitForRow(page, (c) => c[0] === process.env.LR_NEW_USER && c[2] === '启用', 'the new account')
})
