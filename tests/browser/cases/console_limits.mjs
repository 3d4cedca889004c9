// Limits an operator can read: the upload limit in KB says what it is in a readable unit (the
// default 10485760 KB is 10 GB), and a picture over 2 MB is taken with a warning that it slows
// the phone home page, where a small one gets none.
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { check, expectText, openSignedIn, runCase, ui } from '../lib/console.mjs'

const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64')
const dialog = (page, title) => page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: title }) })
const field = (scope, label) => scope.locator('.el-form-item:visible').filter({ has: scope.page().locator('.el-form-item__label', { hasText: new RegExp(`^\\s*${label}\\s*$`) }) })

await runCase('console_limits', async (page) => {
  await openSignedIn(page, '/system/settings?tab=image')
  await page.waitForFunction(() => document.querySelector('.el-tab-pane:not([style*="none"]) .el-input-number input')?.value === '10485760')
  await expectText(page.locator('[data-test=volume-readable]'), '即 10 GB')

  // A 3 MB picture (a small PNG with padding after its end) and a small one.
  const big = join(process.env.LR_WORKDIR, 'heavy.png')
  writeFileSync(big, Buffer.concat([png, Buffer.alloc(3 * 1024 * 1024)]))
  const small = join(process.env.LR_WORKDIR, 'light.png')
  writeFileSync(small, png)

  await openSignedIn(page, '/advertising/library')
  await ui.button(page, '新增广告库').click()
  const icon = field(dialog(page, '新增广告库'), '图标')
  await icon.locator('input[type=file]').setInputFiles(big)
  await icon.locator('[data-test=image-preview] img').waitFor()
  await expectText(icon.locator('[data-test=image-heavy]'), '图片有 3 MB，超过 2 MB 会拖慢手机首页的打开，建议压缩后再上传')
  await icon.locator('input[type=file]').setInputFiles(small)
  await icon.locator('[data-test=image-heavy]').waitFor({ state: 'detached' })
  check((await icon.locator('[data-test=image-refusal]').count()) === 0, 'both pictures were taken')
})
