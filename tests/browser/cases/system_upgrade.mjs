// An operator reads the offered release, starts the online upgrade after confirming, and the
// screen follows the server until it has exited with the release unpacked.
import { expectText, openSignedIn, runCase, ui } from '../lib/console.mjs'

await runCase('system_upgrade', async (page) => {
  await openSignedIn(page, '/system/upgrade')
  await expectText(page.locator('[data-test=version]'), '1.1.0')
  await expectText(page.locator('[data-test=new-version]'), '1.2.0')
  await expectText(page.locator('.notes'), '修复若干问题')

  await ui.button(page, '在线升级').click()
  const confirm = ui.dialog(page)
  await expectText(confirm.locator('.el-message-box__message'), '将升级到 1.2.0，升级完成后服务会退出，需要重新启动。确定升级吗？')
  await confirm.locator('button', { hasText: '升级' }).click()
  await page.locator('.el-step__title', { hasText: '下载并解压升级包' }).waitFor()
  await expectText(page.locator('[data-test=upgrade-outcome] .el-alert__title'), '升级包已解压，服务已退出。请重新启动服务，启动后此页将自动显示新版本。')
})
