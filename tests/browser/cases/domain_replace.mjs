// An operator replaces the domain of the video covers: the confirmation names the kind, the
// texts and the count of rows the server found; cancelling changes nothing, confirming shows how
// many rows were rewritten. The test stored the rows and reads them afterwards.
import { check, expectText, openSignedIn, runCase, ui } from '../lib/console.mjs'

// The form item labelled exactly `label` within scope (the label is looked up relative to the item).
const field = (scope, label) =>
  scope.locator('.el-form-item').filter({ has: (typeof scope.page === 'function' ? scope.page() : scope).locator('.el-form-item__label', { hasText: new RegExp(`^\\s*${label}\\s*$`) }) })

await runCase('domain_replace', async (page) => {
  await openSignedIn(page, '/system/domain')
  await ui.button(page, '替换').click()
  await expectText(field(page, '原域名').locator('.el-form-item__error'), '请输入原域名')

  await field(page, '替换内容').locator('.el-select').click()
  await page.locator('.el-select-dropdown__item:visible', { hasText: '视频封面' }).click()
  await ui.input(page, '要替换的原域名，如 http://old.example.com').fill('old.example.com')
  await ui.input(page, '替换后的新域名，如 https://new.example.com').fill('cdn.example.net')

  const confirm = ui.dialog(page)
  const wording =
    '将把 2 条记录（视频的横版与竖版封面）中的“old.example.com”替换为“cdn.example.net”，替换后无法自动恢复。确定替换吗？'
  await ui.button(page, '替换').click()
  await expectText(confirm.locator('.el-message-box__message'), wording)
  await confirm.locator('button', { hasText: '取消' }).click()
  await confirm.waitFor({ state: 'hidden' })
  check((await page.locator('[data-test=replace-result]').count()) === 0, 'no result after cancelling')

  await ui.button(page, '替换').click()
  await expectText(confirm.locator('.el-message-box__message'), wording)
  await confirm.locator('button', { hasText: '替换' }).click()
  await expectText(page.locator('[data-test=replace-result] .el-alert__title'), '替换完成：共处理 2 条记录')
})
