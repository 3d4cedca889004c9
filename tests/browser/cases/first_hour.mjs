// A new operator's first hour on a fresh install, through the console's own forms only: signs
// in and is guided to the site screen, makes a site, a category and a video with an uploaded
// cover and two lines, adds the seed site (LR_SEED_ADDR) as a source and harvests its action
// films into the category, makes a template from the shipped style, retitles a block in the
// editor, saves and publishes it, and opens the address "在 H5 中打开" gives on a phone: the
// style's blocks show the videos, and the video made by hand offers its two lines under the
// style's detail blocks. The API is only read, to check.
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { baseURL, check, expectText, expectCrumbs, operatorToken, runCase, signInThroughForm, ui, waitForRow } from '../lib/console.mjs'
import { bindActionFilmsAndSave, fillSource } from './steps/sources.mjs'
import { installShippedStyles } from './steps/styles.mjs'

installShippedStyles(process.env.LR_STYLE_DIR)

const dialog = (page, title) => page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: title }) })
const field = (scope, label) => scope.locator('.el-form-item').filter({ has: scope.page().locator('.el-form-item__label', { hasText: new RegExp(`^\\s*${label}\\s*$`) }) })
const option = (page, text) => page.locator('.el-select-dropdown__item:visible', { hasText: text })
const entry = (page, title) => page.locator('.el-menu-item').filter({ hasText: new RegExp(`^\\s*${title}\\s*$`) })
const group = (page, title) => page.locator('.el-sub-menu', { has: page.locator('.el-sub-menu__title', { hasText: title }) })
// A 1×1 PNG.
const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64')

// Opens a screen from the side menu, its group unfolded first when it has one.
async function open(page, groupTitle, title) {
  if (groupTitle) {
    const g = group(page, groupTitle)
    if (!(await g.evaluate((e) => e.classList.contains('is-opened')))) await g.locator('.el-sub-menu__title').click()
  }
  await entry(page, title).click()
  await expectText(page.locator('.el-breadcrumb__inner').last(), title)
}

async function api(path) {
  const res = await fetch(baseURL + path, { headers: { Authorization: `Bearer ${operatorToken()}` } })
  const json = await res.json()
  if (!res.ok) throw new Error(`${path}: ${res.status} ${JSON.stringify(json)}`)
  return json
}

await runCase('first_hour', async (page) => {
  const refused = []
  page.on('response', (r) => {
    if (r.url().includes('/v1/') && r.status() === 400) refused.push(`${r.request().method()} ${r.url()}`)
  })

  // 1. Signed in, the empty install says what to do first; the site is made where it says.
  await page.goto(baseURL + '/mgr/login')
  await signInThroughForm(page)
  await open(page, '视频管理', '视频列表')
  await expectText(page.locator('[data-test=no-site] .el-empty__description'), '还没有站点：先在 站点管理 新建站点')
  await page.locator('[data-test=no-site] a', { hasText: '站点管理' }).click()
  await expectCrumbs(page, ['首页', '站点与标签', '站点管理'])
  await ui.button(page, '新增站点').click()
  const addSite = dialog(page, '新增站点')
  await addSite.getByPlaceholder('站点名称', { exact: true }).fill('主站')
  await addSite.locator('button', { hasText: '确定' }).click()
  await expectText(ui.message(page).last(), '新增成功')
  await waitForRow(page, (c) => c.includes('主站'), '主站')

  // 2. A category of the only site, picked by itself.
  await open(page, '视频管理', '视频分类')
  await ui.button(page, '新增分类').click()
  const addCateg = dialog(page, '新增分类')
  await addCateg.getByPlaceholder('分类名称', { exact: true }).fill('动作片')
  await addCateg.locator('button', { hasText: '确定' }).click()
  await expectText(ui.message(page).last(), '新增成功')
  await page.locator('[data-test="node-动作片"]').waitFor()

  // 3. A video in it with an uploaded cover and two lines.
  const cover = join(process.env.LR_WORKDIR, 'cover.png')
  writeFileSync(cover, png)
  await open(page, '视频管理', '视频列表')
  await ui.button(page, '新增视频').click()
  const v = dialog(page, '新增视频')
  await v.getByPlaceholder('片名', { exact: true }).fill('星际远航')
  await field(v, '分类').locator('.el-cascader').click()
  await page.locator('.el-cascader-node:visible', { hasText: '动作片' }).click()
  await page.keyboard.press('Escape')
  await v.locator('.el-tabs__item', { hasText: '封面与简介' }).click()
  const up = page.waitForResponse('**/v1/common/img/upload')
  await field(v, '竖版封面').locator('input[type=file]').setInputFiles(cover)
  check((await up).ok(), 'the cover is stored')
  await field(v, '竖版封面').locator('.preview img').waitFor()
  await v.getByPlaceholder('简介', { exact: true }).fill('一艘飞船的远航。')
  await v.locator('.el-tabs__item', { hasText: '播放线路' }).click()
  await v.locator('button', { hasText: '添加线路' }).click()
  await v.locator('button', { hasText: '添加线路' }).click()
  for (const [n, name, url] of [[1, '高清', 'http://127.0.0.1:9/hd.m3u8'], [2, '备用', 'http://127.0.0.1:9/sd.mp4']]) {
    const line = v.locator(`[data-test=line-${n}]`)
    await line.getByPlaceholder('线路名称').fill(name)
    await line.getByPlaceholder('集名').fill('正片')
    await line.getByPlaceholder('播放地址').fill(url)
  }
  await v.locator('.el-dialog__footer button', { hasText: '确定' }).click()
  await expectText(ui.message(page).last(), '新增成功')
  await v.waitFor({ state: 'hidden' })
  await waitForRow(page, (c) => c.includes('星际远航') && c.includes('动作片'), '星际远航 in 动作片')

  // 4. The seed site as a source, its action films bound to the category, a harvest of those.
  await open(page, '采集管理', '采集源')
  await bindActionFilmsAndSave(page, await fillSource(page, '种源站', process.env.LR_SEED_ADDR))
  const sources = page.locator('.el-card').first()
  await sources.locator('tr.el-table__row', { hasText: '种源站' }).locator('button', { hasText: '采集' }).first().click()
  const h = dialog(page, '采集：种源站')
  await h.locator('.el-radio', { hasText: '只入库分类已绑定的视频' }).click()
  await h.locator('button', { hasText: '开始采集' }).click()
  await expectText(h.locator('[data-test=harvest-state]'), '采集完成')
  await expectText(h.locator('[data-test=harvest-counts]'), '成功 2 部，失败 1 部')
  await h.locator('button', { hasText: '关闭' }).click()
  await h.waitFor({ state: 'hidden' })
  await open(page, '视频管理', '视频列表')
  for (const name of ['疾风追击', '孤城夜行']) await waitForRow(page, (c) => c.includes(name) && c.includes('动作片'), `${name} harvested into 动作片`)

  // 5. A template from the style, on the site; its design is the style's.
  await open(page, '', '模板管理')
  await ui.button(page, '新增模板').click()
  const t = dialog(page, '新增模板')
  await t.getByPlaceholder('名称').fill('我的首页')
  const style = t.locator('[data-test=styles] .style', { hasText: 'style1' })
  await style.click()
  await field(t, '视频站点').locator('.el-select').click()
  await option(page, '主站').click()
  await t.locator('.el-dialog__footer button', { hasText: '确定' }).click()
  await t.waitFor({ state: 'hidden' })
  const row = page.locator('.el-table__body-wrapper tr.el-table__row').filter({ has: page.locator('td', { hasText: /^我的首页$/ }) })
  await row.waitFor()
  const id = ((await row.locator('td').nth(0).textContent()) ?? '').trim()

  // In the editor: the style's home page; the latest videos retitled, saved, published.
  const opened = page.context().waitForEvent('page')
  await row.locator('button', { hasText: '编辑器' }).click()
  const editor = await opened
  await editor.waitForURL((u) => u.pathname === '/web/' && u.searchParams.get('id') === id)
  await expectText(editor.locator('[data-test=template-name]'), '我的首页')
  for (const block of ['home-search', 'home-nav', 'home-latest', 'home-hot']) await editor.locator(`.phone [data-node=${block}]`).waitFor()
  await editor.locator('[data-node=home-latest] .lr-vgrid__item', { hasText: '星际远航' }).waitFor()
  await editor.locator('[data-node=home-latest]').click()
  await ui.field(editor, '标题').locator('input').fill('本周新片')
  await expectText(editor.locator('[data-node=home-latest] .lr-title'), '本周新片')
  await ui.button(editor, '保存').click()
  await expectText(ui.message(editor).last(), '已保存')
  await editor.locator('[data-test=dirty]').waitFor({ state: 'detached' })
  await ui.button(editor, '发布').click()
  await ui.dialog(editor).locator('button', { hasText: '发布' }).click()
  await editor.locator('.el-tag', { hasText: '已发布' }).waitFor()
  await editor.close()

  // 6. The address the console gives for the published template, opened on a phone.
  await page.reload()
  await row.locator('button', { hasText: '在 H5 中打开' }).click()
  const address = await page.locator('input[data-test=h5-address]').inputValue()
  check(new URL(address).pathname === '/h5/' && new URL(address).searchParams.get('template') === id, `the H5 address of the template: ${address}`)
  await page.setViewportSize({ width: 390, height: 844 })
  await page.goto(address)
  const home = page.locator('[data-test=home]')
  await home.locator('.lr-search').waitFor()
  await home.locator('.lr-nav__item', { hasText: '动作片' }).waitFor()
  const latest = home.locator('.lr-vgrid', { hasText: '本周新片' })
  for (const name of ['星际远航', '疾风追击', '孤城夜行']) await latest.locator('.lr-vgrid__item', { hasText: name }).waitFor()
  await home.locator('.lr-vlist', { hasText: '热播榜' }).locator('.lr-vlist__row', { hasText: '星际远航' }).waitFor()
  // Its uploaded cover loads.
  const shown = latest.locator('.lr-vgrid__item', { hasText: '星际远航' }).locator('img')
  await shown.scrollIntoViewIfNeeded()
  await page.waitForFunction((img) => img.complete && img.naturalWidth > 0, await shown.elementHandle())

  // The video made by hand: its two lines.
  await latest.locator('.lr-vgrid__item', { hasText: '星际远航' }).click()
  await page.waitForURL((u) => /^\/h5\/video\/\d+$/.test(u.pathname))
  await expectText(page.locator('[data-test=video-name]'), '星际远航')
  await page.locator('[data-test=episode]').first().waitFor()
  const tabs = (await page.locator('.van-tab').allInnerTexts()).map((x) => x.trim())
  check(JSON.stringify(tabs) === '["高清","备用"]', `the two lines, saw ${JSON.stringify(tabs)}`)
  // Below the details the style's own 「猜你喜欢」 block, and no second one from the page itself.
  await page.locator('[data-test=design-video_detail] .lr-vgrid', { hasText: '猜你喜欢' }).locator('.lr-vgrid__item').first().waitFor()
  const liked = await page.getByText('猜你喜欢', { exact: true }).count()
  check(liked === 1, `「猜你喜欢」 once on the video page, shown ${liked} times`)

  const app = await (await fetch(`${baseURL}/v1/app/template?id=${id}`)).json()
  check(app.data?.includes('本周新片'), 'the apps read the published design')
  check((await api(`/v1/template/get?id=${id}`)).template.publish_status === 2, 'the template is published')
  check(refused.length === 0, `no request refused with 400: ${refused.join(', ')}`)
})
