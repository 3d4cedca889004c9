// The page-template editor: a template made from the shipped style (as the console makes it)
// opens with the style's home page; the global settings choose the advertising library; a
// video grid dropped from the palette and bound to a category shows that category's videos;
// two components change places by dragging; saving and reloading shows the same design;
// publishing makes it what the apps' template route gives.
//   LR_STYLE_DIR  the server's style folder, filled here from the shipped styles
import { baseURL, check, expectText, operatorToken, runCase, ui } from '../lib/console.mjs'
import { installShippedStyles } from './steps/styles.mjs'

installShippedStyles(process.env.LR_STYLE_DIR)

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

await runCase('editor_design', async (page) => {
  const styles = await api('/v1/template/style/get_list')
  const style = styles.list.find((s) => s.style_name === 'style1')
  check(style && style.style_data.startsWith('{\\"'), 'the shipped style listed in the escaped form')
  const home = designOf(style.style_data).pages.find((p) => p.kind === 'home')
  const { id } = await api('/v1/template/create', { name: '夏季首页', styleName: 'style1', videoSiteId: '1', data: style.style_data })

  // Signed in as the console leaves the browser: its stored token, same origin.
  await page.goto(baseURL + '/web/?id=' + id)
  await page.getByText('请先登录管理后台').waitFor()
  await page.evaluate((token) => localStorage.setItem('lumenreel.mgr.token', token), operatorToken())
  await page.goto(baseURL + '/web/?id=' + id)
  await expectText(page.locator('[data-test=template-name]'), '夏季首页')
  const styleIds = home.components.map((c) => c.id)
  await waitForIds(page, styleIds)

  // The global settings: the template's video site is shown by name; the advertising library
  // chosen here fills the carousel.
  await ui.button(page, '全局设置').click()
  const settings = page.locator('.el-dialog')
  await expectText(ui.field(page, '视频站点').locator('.el-select__placeholder'), '主站')
  await ui.field(page, '广告库').locator('.el-select').click()
  await page.locator('.el-select-dropdown__item:visible', { hasText: '首页广告' }).click()
  await settings.locator('button', { hasText: '确定' }).click()
  await settings.waitFor({ state: 'hidden' })
  await page.locator('[data-node=home-carousel] img[src="/resource/images/style1.png"]').waitFor({ state: 'attached' })

  // A video grid from the palette, dropped at the end and bound to the category 动作片.
  await page.locator('[data-palette=video_grid]').dragTo(page.locator('[data-test=canvas-end]'))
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
  await page.locator('[data-node=home-banner]').dragTo(latest, { targetPosition: { x: 40, y: 4 } })
  const moved = [...styleIds]
  moved.splice(moved.indexOf('home-banner'), 1)
  moved.splice(moved.indexOf('home-latest'), 0, 'home-banner')
  moved.push(grid)
  await waitForIds(page, moved)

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
})
