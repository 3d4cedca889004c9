// The console's forms as a new operator meets them. The advertising library and advertisement
// forms upload their picture with a preview, as every other image field does, and start enabled
// with an upload chosen. The five-tab video form: Esc inside a text field and a click outside ask
// before the typed work goes; a field failing on another tab marks that tab and brings it
// forward; the release date is picked from a calendar; the close button asks as well.
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { check, expectText, keepSite, openSignedIn, runCase, ui, waitForRow } from '../lib/console.mjs'

const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64')
const dialog = (page, title) => page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: title }) })
const field = (scope, label) => scope.locator('.el-form-item:visible').filter({ has: scope.page().locator('.el-form-item__label', { hasText: new RegExp(`^\\s*${label}\\s*$`) }) })
const checkedRadio = (scope, label) => field(scope, label).locator('.el-radio.is-checked')
const box = (page) => page.locator('.el-message-box')

await runCase('console_forms', async (page) => {
  const picture = join(process.env.LR_WORKDIR, 'poster.png')
  writeFileSync(picture, png)

  // An advertising library with an uploaded icon.
  await openSignedIn(page, '/advertising/library')
  await ui.button(page, '新增广告库').click()
  const lib = dialog(page, '新增广告库')
  await expectText(checkedRadio(lib, '图标来源'), '本站')
  await expectText(checkedRadio(lib, '状态'), '启用')
  await field(lib, '名称').locator('input').fill('新品推荐')
  await field(lib, '图标').locator('input[type=file]').setInputFiles(picture)
  await field(lib, '图标').locator('[data-test=image-preview] img').waitFor()
  await lib.locator('button', { hasText: '确定' }).click()
  await expectText(ui.message(page).last(), '新增成功')
  await waitForRow(page, (c) => c.includes('新品推荐'), '新品推荐')

  // A start advertisement in the seeded library, its picture uploaded.
  await openSignedIn(page, '/advertising/start')
  await page.locator('[data-test=library]').waitFor()
  await ui.button(page, '新增广告').click()
  const ad = dialog(page, '新增广告')
  await expectText(checkedRadio(ad, '素材类型'), '本站')
  await expectText(checkedRadio(ad, '状态'), '启用')
  await field(ad, '广告名称').locator('input').fill('开屏海报')
  await field(ad, '素材').locator('input[type=file]').setInputFiles(picture)
  await field(ad, '素材').locator('[data-test=image-preview] img').waitFor()
  // An address instead is a plain text; text shows its style field.
  await field(ad, '素材类型').locator('.el-radio', { hasText: '文字' }).click()
  await field(ad, '广告文字').locator('textarea').waitFor()
  await field(ad, '文字样式').waitFor()
  await field(ad, '素材类型').locator('.el-radio', { hasText: '本站' }).click()
  await field(ad, '素材').locator('[data-test=image-preview] img').waitFor()
  await ad.locator('button', { hasText: '确定' }).click()
  await expectText(ui.message(page).last(), '新增成功')
  await waitForRow(page, (c) => c.includes('开屏海报'), '开屏海报')

  // The video form of the enabled site.
  await keepSite(page, 12)
  await openSignedIn(page, '/video/list')
  await ui.button(page, '新增视频').click()
  const video = dialog(page, '新增视频')
  const name = field(video, '片名').locator('input')
  await name.fill('远山')
  // Esc inside the text field asks; 继续编辑 keeps what was typed.
  await name.press('Escape')
  await box(page).locator('.el-message-box__message', { hasText: '表单有未保存的修改' }).waitFor()
  await box(page).locator('button', { hasText: '继续编辑' }).click()
  await box(page).waitFor({ state: 'detached' })
  check(await video.isVisible(), 'the form is still open after Esc')
  check((await name.inputValue()) === '远山', 'the name is kept')
  // So does a click outside the dialog.
  await page.mouse.click(8, 450)
  await box(page).locator('.el-message-box__message', { hasText: '表单有未保存的修改' }).waitFor()
  await box(page).locator('button', { hasText: '继续编辑' }).click()
  await box(page).waitFor({ state: 'detached' })
  check(await video.isVisible(), 'the form is still open after a click outside')

  // The release date from the calendar.
  const date = field(video, '上映日期')
  await date.locator('.el-date-editor').waitFor()
  await date.locator('input').fill('2024-05-01')
  await date.locator('input').press('Enter')
  check((await date.locator('input').inputValue()) === '2024-05-01', 'the date is taken')

  // A text too long for the introduction on the second tab, sent from the first.
  await video.locator('.el-tabs__item', { hasText: '封面与简介' }).click()
  await field(video, '简介').locator('textarea').fill('长'.repeat(1001))
  await video.locator('.el-tabs__item', { hasText: '基本信息' }).click()
  await video.locator('button', { hasText: '确定' }).click()
  await expectText(video.locator('.el-tabs__item.is-active'), '封面与简介')
  await video.locator('.el-tabs__item', { hasText: '封面与简介' }).locator('[data-failing]').waitFor()
  await field(video, '简介').locator('.el-form-item__error').waitFor({ state: 'visible' })
  check((await video.locator('.el-tabs__item [data-failing]').count()) === 1, 'only the failing tab is marked')

  // The close button asks too; 放弃修改 closes the form.
  await video.locator('.el-dialog__headerbtn').click()
  await box(page).locator('button', { hasText: '放弃修改' }).click()
  await video.waitFor({ state: 'hidden' })
  // Opened again untouched, it closes at once; changed, 取消 is the operator's own word and closes it.
  await ui.button(page, '新增视频').click()
  await dialog(page, '新增视频').locator('.el-form-item').first().waitFor()
  await page.keyboard.press('Escape')
  await dialog(page, '新增视频').waitFor({ state: 'hidden' })
  check((await box(page).count()) === 0, 'no question for an untouched form')
  await ui.button(page, '新增视频').click()
  await field(dialog(page, '新增视频'), '片名').locator('input').fill('近水')
  await dialog(page, '新增视频').locator('button', { hasText: '取消' }).click()
  await dialog(page, '新增视频').waitFor({ state: 'hidden' })
  check((await box(page).count()) === 0, 'no question after 取消')
})
