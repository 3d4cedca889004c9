// An operator adds an advertising library, then two bottom-overlay advertisements to it, sees the
// kind's preview picture, enables the first and is refused the second with the server's text,
// since that kind allows one enabled advertisement per library.
import { check, expectText, openSignedIn, ui } from '../../lib/console.mjs'

const fieldOf = (scope, label) => scope.locator('.el-form-item', { has: scope.page().locator('.el-form-item__label', { hasText: label }) })
const dialog = (page, title) => page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: title }) })
const row = (page, text) => page.locator('.el-table__body-wrapper tr.el-table__row').filter({ has: page.locator('td', { hasText: text }) })

async function addAd(page, name) {
  await ui.button(page, '新增广告').click()
  const d = dialog(page, '新增广告')
  await d.getByPlaceholder('广告名称').fill(name)
  await d.getByPlaceholder('上传图片的路径、图片地址或广告文字').fill('/resource/images/底部浮层广告.jpg')
  await d.getByPlaceholder('跳转地址').fill('https://example.invalid/landing')
  await d.locator('.el-dialog__footer button', { hasText: '确定' }).click()
  await d.waitFor({ state: 'hidden' })
  await row(page, name).waitFor()
}

export async function advertisingSteps(page) {
  await openSignedIn(page, '/advertising/library')
  await ui.button(page, '新增广告库').click()
  const lib = dialog(page, '新增广告库')
  await fieldOf(lib, '名称').locator('input').fill('首页广告库')
  await lib.locator('.el-dialog__footer button', { hasText: '确定' }).click()
  await lib.waitFor({ state: 'hidden' })
  await row(page, '首页广告库').waitFor()

  await ui.menuGroup(page, '广告管理').waitFor()
  await ui.menuItem(page, '底部浮层广告').click()
  await page.locator('[data-test=library]', { hasText: '首页广告库' }).waitFor()
  const preview = page.locator('[data-test=preview] img')
  await preview.waitFor()
  await page.waitForFunction((img) => img.complete && img.naturalWidth > 0, await preview.elementHandle())
  const src = decodeURI((await preview.getAttribute('src')) ?? '')
  check(src.endsWith('/resource/images/底部浮层广告.jpg'), `the kind’s own preview, saw ${src}`)

  await addAd(page, '底部一')
  await addAd(page, '底部二')
  await row(page, '底部一').locator('button', { hasText: '启用' }).click()
  await expectText(ui.message(page).last(), '已启用')
  await row(page, '底部一').locator('button', { hasText: '禁用' }).waitFor()
  await row(page, '底部二').locator('button', { hasText: '启用' }).click()
  await expectText(ui.message(page).last(), '只能存在1个启用的底部浮层广告')
}
