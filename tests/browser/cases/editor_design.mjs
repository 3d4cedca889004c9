// The page-template editor: a template made in the console's 新增模板 form from the shipped
// style opens in the editor with the style's blocks; the global settings choose the advertising
// library and upload the logo (a refused file says why as the server wrote it); covers stored as
// server paths show in the canvas; a video grid dropped from the palette and bound to a category
// shows that category's videos; two components change places by dragging; saving and reloading
// shows the same design; publishing makes it what the apps' template route gives. The console
// then only views the published template and opens it in the H5 site.
//   LR_STYLE_DIR  the server's style folder, filled here from the shipped styles
import { mkdtempSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { baseURL, check, dragUntil, expectText, openSignedIn, operatorToken, rowWith, runCase, ui } from '../lib/console.mjs'
import { installShippedStyles } from './steps/styles.mjs'

installShippedStyles(process.env.LR_STYLE_DIR)

// A picture to upload (a 1×1 PNG) and a file the upload refuses.
const files = mkdtempSync(join(tmpdir(), 'lr-editor-'))
const logo = join(files, 'logo.png')
writeFileSync(logo, Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64'))
const notes = join(files, 'notes.txt')
writeFileSync(notes, 'not a picture')

async function api(path, body) {
  const res = await fetch(baseURL + path, {
    method: body ? 'POST' : 'GET',
    headers: { Authorization: `Bearer ${operatorToken()}`, 'Content-Type': 'application/json' },
    body: body ? JSON.stringify(body) : undefined,
  })
  const json = await res.json()
  if (!res.ok) throw new Error(`${path}: ${res.status} ${JSON.stringify(json)}`)
  return json
}

// The design a template's data holds, read as the editor reads it.
const designOf = (data) => JSON.parse(data.replaceAll('\\"', '"'))

// The component identifiers of the canvas, top to bottom.
const canvasIds = (page) => page.locator('.phone [data-node]').evaluateAll((els) => els.map((e) => e.dataset.node))

async function waitForIds(page, want) {
  const deadline = Date.now() + 30_000
  let seen = []
  while (Date.now() < deadline) {
    seen = await canvasIds(page)
    if (JSON.stringify(seen) === JSON.stringify(want)) return
    await page.waitForTimeout(100)
  }
  throw new Error(`expected the canvas ${JSON.stringify(want)}, saw ${JSON.stringify(seen)}`)
}

// Chooses an option of the Element Plus select in the properties field with that label (the
// labels of the properties panel are its own on the page).
async function choose(page, label, option) {
  await ui.field(page, label).locator('.el-select').click()
  await page.locator('.el-select-dropdown__item:visible', { hasText: option }).click()
}

// Waits until the image has loaded a picture (a broken address never does).
async function loaded(locator) {
  await locator.waitFor({ state: 'attached' })
  await locator.page().waitForFunction((img) => img.complete && img.naturalWidth > 0, await locator.elementHandle())
}

// Sets the file of an upload and waits for the endpoint's answer.
async function upload(page, input, file) {
  const answer = page.waitForResponse('**/v1/common/img/upload')
  await input.setInputFiles(file)
  return answer
}

await runCase('editor_design', async (mgr) => {
  const styles = await api('/v1/template/style/get_list')
  const style = styles.list.find((s) => s.style_name === 'style1')
  check(style && style.style_data.startsWith('{\\"'), 'the shipped style listed in the escaped form')
  const home = designOf(style.style_data).pages.find((p) => p.kind === 'home')

  // Without the console's sign-in the editor asks for it.
  await mgr.goto(baseURL + '/web/?id=1')
  await mgr.getByText('请先登录管理后台').waitFor()

  // The console's form: a name, the style, the video site.
  await openSignedIn(mgr, '/template')
  await ui.button(mgr, '新增模板').click()
  const form = mgr.locator('.el-dialog', { has: mgr.locator('.el-dialog__title', { hasText: '新增模板' }) })
  await form.getByPlaceholder('名称').fill('夏季首页')
  await form.locator('[data-test=styles] .style', { hasText: 'style1' }).click()
  await choose(mgr, '视频站点', '主站')
  await form.locator('.el-dialog__footer button', { hasText: '确定' }).click()
  await form.waitFor({ state: 'hidden' })
  const listed = rowWith(mgr, '夏季首页')
  await listed.waitFor()
  const id = ((await listed.locator('td').nth(0).textContent()) ?? '').trim()
  check((await api(`/v1/template/get?id=${id}`)).template.data === style.style_data, "the new template's design is the style's")

  // The editor opens from the list in a window of its own, signed in as the console is.
  const opened = mgr.context().waitForEvent('page')
  await listed.locator('button', { hasText: '编辑器' }).click()
  const page = await opened
  await page.waitForURL((u) => u.pathname === '/web/' && u.searchParams.get('id') === id)
  await expectText(page.locator('[data-test=template-name]'), '夏季首页')
  const styleIds = home.components.map((c) => c.id)
  await waitForIds(page, styleIds)

  // A cover stored as a server path shows in the canvas, which lies below "/web/".
  const cover = page.locator('[data-node=home-latest] [data-video="603"] img')
  await loaded(cover)
  check((await cover.getAttribute('src')) === '/resource/images/bg.jpg', 'the cover from the server root')

  // The global settings: the template's video site is shown by name; the advertising library
  // chosen here fills the carousel.
  await ui.button(page, '全局设置').click()
  const settings = page.locator('.el-dialog')
  await expectText(ui.field(page, '视频站点').locator('.el-select__placeholder'), '主站')
  await ui.field(page, '广告库').locator('.el-select').click()
  await page.locator('.el-select-dropdown__item:visible', { hasText: '首页广告' }).click()
  // The logo: a refused file shows the endpoint's own words; a picture is stored and previewed.
  const picker = ui.field(page, 'Logo').locator('input[type=file]')
  const refused = await upload(page, picker, notes)
  const refusal = (await refused.json()).message
  check(refused.status() === 400 && refusal.startsWith('不支持该类型的图片'), `the upload refuses a text file: ${refusal}`)
  await expectText(settings.locator('[data-test=image-refusal]'), refusal)
  const stored = (await (await upload(page, picker, logo)).json()).url
  check(stored.startsWith('share/static/upload/images/misc/') && stored.endsWith('.png'), `the logo stored among the pictures: ${stored}`)
  await settings.locator('[data-test=image-refusal]').waitFor({ state: 'detached' })
  await loaded(settings.locator('[data-test=image-preview] img'))
  check((await ui.field(page, 'Logo').getByPlaceholder('图片路径或地址').inputValue()) === stored, 'the stored path is the value')
  await settings.locator('button', { hasText: '确定' }).click()
  await settings.waitFor({ state: 'hidden' })
  await page.locator('[data-node=home-carousel] img[src="/resource/images/style1.png"]').waitFor({ state: 'attached' })
  await loaded(page.locator('[data-test=canvas-logo]'))

  // A video grid from the palette, dropped at the end and bound to the category 动作片.
  await dragUntil(page.locator('[data-palette=video_grid]'), page.locator('[data-test=canvas-end]'), {},
    async () => (await canvasIds(page)).length > styleIds.length)
  const ids = await canvasIds(page)
  const grid = ids.at(-1)
  check(ids.length === styleIds.length + 1 && grid.startsWith('video_grid'), `a new grid at the end, saw ${ids}`)
  await ui.field(page, '标题').locator('input').fill('动作精选')
  await choose(page, '内容来源', '按分类')
  await choose(page, '分类', '动作片')
  const names = page.locator(`[data-node="${grid}"] .lr-vgrid__name`)
  await names.nth(2).waitFor()
  const shown = (await names.allTextContents()).sort()
  check(JSON.stringify(shown) === JSON.stringify(['山海行动', '破晓时分', '雨夜追击']), `the category's videos, saw ${shown}`)
  await expectText(page.locator(`[data-node="${grid}"] .lr-title`), '动作精选')

  // The banner dragged above 最新上线 (home-latest). Both in view first: the browser starts a
  // drag from the element under the pressed button, so nothing may scroll in between.
  const latest = page.locator('[data-node=home-latest]')
  await latest.evaluate((e) => e.scrollIntoView({ block: 'start' }))
  const moved = [...styleIds]
  moved.splice(moved.indexOf('home-banner'), 1)
  moved.splice(moved.indexOf('home-latest'), 0, 'home-banner')
  moved.push(grid)
  await dragUntil(page.locator('[data-node=home-banner]'), latest, { targetPosition: { x: 40, y: 4 } },
    async () => JSON.stringify(await canvasIds(page)) === JSON.stringify(moved))

  // Leaving with unsaved edits asks first; staying keeps them.
  await page.locator('[data-test=dirty]').waitFor()
  const asked = new Promise((resolve) => page.once('dialog', async (d) => { resolve(d.type()); await d.dismiss() }))
  await page.close({ runBeforeUnload: true })
  check((await asked) === 'beforeunload', 'a warning before leaving with unsaved changes')
  await waitForIds(page, moved)

  await ui.button(page, '保存').click()
  await expectText(ui.message(page), '已保存')
  await page.locator('[data-test=dirty]').waitFor({ state: 'detached' })
  const saved = designOf((await api(`/v1/template/get?id=${id}`)).template.data)
  check(JSON.stringify(saved.pages.find((p) => p.kind === 'home').components.map((c) => c.id)) === JSON.stringify(moved), 'the saved order')
  check(saved.global.video_site_id === '1' && saved.global.adv_lib_id === '4', 'the sources in the design')
  check(saved.global.logo === stored, 'the logo in the design')

  await page.reload()
  await waitForIds(page, moved)
  await names.nth(2).waitFor()
  await page.locator(`[data-node="${grid}"]`).click()
  await expectText(ui.field(page, '分类').locator('.el-select__placeholder'), '动作片')

  await ui.button(page, '发布').click()
  await ui.dialog(page).locator('button', { hasText: '发布' }).click()
  await page.locator('.el-tag', { hasText: '已发布' }).waitFor()
  check(await ui.button(page, '保存').isDisabled(), 'a published template is no longer saved')
  const res = await fetch(`${baseURL}/v1/app/template?id=${id}`)
  const app = await res.json()
  check(res.ok && app.video_site_id === '1' && app.adv_lib_id === '4', `the apps read the template: ${JSON.stringify(app)}`)
  check(JSON.stringify(designOf(app.data)) === JSON.stringify(saved), 'the apps read the saved design')

  await page.close()

  // The console's list: a published template is viewed, not edited, and opened in the H5 site.
  await mgr.bringToFront()
  await mgr.reload()
  await listed.locator('button', { hasText: '查看' }).waitFor()
  const buttons = (await listed.locator('td').last().locator('button').allTextContents()).map((t) => t.trim())
  check(JSON.stringify(buttons) === JSON.stringify(['查看', '在 H5 中打开', '复制', '删除']), `the published template's buttons, saw ${buttons}`)
  const viewing = mgr.context().waitForEvent('page')
  await listed.locator('button', { hasText: '查看' }).click()
  const view = await viewing
  await view.waitForURL((u) => u.pathname === '/web/' && u.searchParams.get('id') === id)
  await waitForIds(view, moved)
  for (const b of ['撤销', '重做', '保存', '发布']) check(await ui.button(view, b).isDisabled(), `${b} is disabled when viewing`)
  check(await view.locator('[data-palette=video_grid]').isDisabled(), 'no component is added when viewing')
  await view.locator(`[data-node="${grid}"]`).click()
  check(await ui.field(view, '标题').locator('input').isDisabled(), 'no property is edited when viewing')
  await view.close()

  await listed.locator('button', { hasText: '在 H5 中打开' }).click()
  const h5 = mgr.locator('[data-test=h5-open]')
  const address = `${baseURL}/h5/?template=${id}`
  check((await h5.locator('[data-test=h5-address]').inputValue()) === address, 'the H5 address with the template')
  check(/^M\d+ \d+h\d+v1h-\d+z/.test((await h5.locator('[data-test=h5-qr] path').getAttribute('d')) ?? ''), 'a QR code of it')
  const link = mgr.locator('.el-dialog a', { hasText: '打开' })
  check((await link.getAttribute('href')) === address && (await link.getAttribute('target')) === '_blank', 'the address opened in a window of its own')
  const site = await mgr.context().newPage()
  await site.goto(address)
  await expectText(site.locator(`[data-test=design] .lr-title`, { hasText: '动作精选' }), '动作精选')
  await loaded(site.locator('[data-test=logo]'))
})
