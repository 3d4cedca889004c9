// An operator sets the image upload limits (meeting the form's own refusal of a negative size)
// and the video collection rules; both read back after a reload. The test then reads the stored
// documents.
import { check, expectText, openSignedIn, runCase, ui } from '../lib/console.mjs'

// The form item labelled exactly `label` within scope (the label is looked up relative to the item).
const field = (scope, label) =>
  scope.locator('.el-form-item').filter({ has: (typeof scope.page === 'function' ? scope.page() : scope).locator('.el-form-item__label', { hasText: new RegExp(`^\\s*${label}\\s*$`) }) })

const tab = (page, label) => page.locator('.el-tabs__item', { hasText: label })
const pane = (page) => page.locator('.el-tab-pane:visible')
const checkbox = (scope, label) => scope.locator('.el-checkbox', { hasText: new RegExp(`^\\s*${label}\\s*$`) })
const isChecked = async (box) => (await box.getAttribute('class')).includes('is-checked')

await runCase('system_settings', async (page) => {
  await openSignedIn(page, '/system/settings?tab=image')
  const image = pane(page)
  const volume = field(image, '上传图片体积').locator('input')
  // The server's defaults until something is saved.
  await page.waitForFunction(() => document.querySelector('.el-tab-pane:not([style*="none"]) .el-input-number input')?.value === '10485760')
  check(await isChecked(checkbox(image, 'gif')), 'gif accepted by default')

  await volume.fill('-1')
  await ui.button(image, '保存').click()
  await expectText(field(image, '上传图片体积').locator('.el-form-item__error'), '上传图片体积不能小于0kb')

  await volume.fill('2048')
  await checkbox(image, 'bmp').click()
  await checkbox(image, 'gif').click()
  await ui.button(image, '保存').click()
  await expectText(ui.message(page).last(), '保存成功')

  await page.reload()
  await page.waitForFunction(() => document.querySelector('.el-tab-pane:not([style*="none"]) .el-input-number input')?.value === '2048')
  check(!(await isChecked(checkbox(pane(page), 'gif'))), 'gif no longer accepted after the reload')
  check(await isChecked(checkbox(pane(page), 'png')), 'png still accepted after the reload')

  // The video collection rules: the tab is kept in the address.
  await tab(page, '视频采集').click()
  await page.waitForURL((u) => u.searchParams.get('tab') === 'collect-video')
  const video = pane(page)
  await field(video, '入库重复规则').locator('.el-checkbox.is-checked').first().waitFor()
  await field(video, '随机热度').locator('.el-switch').click()
  await checkbox(field(video, '入库重复规则'), '年份').click()
  await field(video, '标题替换').locator('textarea').fill('旧片名:新片名')
  await ui.button(video, '保存').click()
  await expectText(ui.message(page).last(), '保存成功')

  await page.reload()
  const again = pane(page)
  await page.waitForFunction(() => [...document.querySelectorAll('textarea')].some((t) => t.value === '旧片名:新片名'))
  check(await isChecked(checkbox(field(again, '入库重复规则'), '年份')), 'the year rule kept after the reload')
  check((await field(again, '随机热度').locator('.el-switch.is-checked').count()) === 1, 'random popularity kept')
})
