// An operator adds an advertising library, then two bottom-overlay advertisements to it, sees the
// kind's preview picture; the first is added enabled, the second is refused enabled with the
// server's text (that kind allows one enabled advertisement per library), is added disabled, and
// enabling it is refused likewise.
import { check, expectText, openSignedIn, ui } from '../../lib/console.mjs'

const fieldOf = (scope, label) => scope.locator('.el-form-item', { has: scope.page().locator('.el-form-item__label', { hasText: label }) })
const dialog = (page, title) => page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: title }) })
const row = (page, text) => page.locator('.el-table__body-wrapper tr.el-table__row').filter({ has: page.locator('td', { hasText: text }) })

// A new advertisement starts enabled and on an upload; this one takes a picture by its address.
// With `refused` the server's refusal is awaited and the open form handed back.
async function addAd(page, name, { refused = '' } = {}) {
  await ui.button(page, '新增广告').click()
  const d = dialog(page, '新增广告')
  await d.getByPlaceholder('广告名称').fill(name)
  await fieldOf(d, '素材类型').locator('.el-radio', { hasText: '外部地址' }).click()
  await d.getByPlaceholder('图片地址').fill('/resource/images/底部浮层广告.jpg')
  await d.getByPlaceholder('跳转地址').fill('https://example.invalid/landing')
  await d.locator('.el-dialog__footer button', { hasText: '确定' }).click()
  if (refused) {
    await expectText(ui.message(page).last(), refused)
    return d
  }
  await d.waitFor({ state: 'hidden' })
  await row(page, name).waitFor()
  return d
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
  await row(page, '底部一').locator('button', { hasText: '禁用' }).waitFor()
  // A second enabled one is refused in the server's words; added disabled, enabling it is too.
  const second = await addAd(page, '底部二', { refused: '只能存在1个启用的底部浮层广告' })
  await fieldOf(second, '状态').locator('.el-radio', { hasText: '禁用' }).click()
  await second.locator('.el-dialog__footer button', { hasText: '确定' }).click()
  await second.waitFor({ state: 'hidden' })
  await row(page, '底部二').locator('button', { hasText: '启用' }).click()
  await expectText(ui.message(page).last(), '只能存在1个启用的底部浮层广告')
}
