// A fresh install as a new operator meets it: every menu entry opened in turn, none of them sent
// a request the server refused with 400, and each screen that works on a site says to make one
// first, with a link to the site screen. The operator follows it, adds the first site and finds
// the video screens working on it, picked by themselves; the video form shows no raw "0" for a
// site without areas.
import { check, expectText, openSignedIn, runCase, ui } from '../lib/console.mjs'

// The entries that work on a site, in the menu's order.
const bySite = [
  '视频列表', '视频分类', '视频类型', '视频专辑', '地区管理', '选项列表', '影人管理', '影人分类', '角色管理',
  '图集列表', '图集分类', '图集类型', '图集专辑', '文章列表', '文章分类', '文章类型', '文章专辑', '标签管理',
]
const guide = '还没有站点：先在 站点管理 新建站点'
const entry = (page, title) => page.locator('.el-menu-item').filter({ hasText: new RegExp(`^\\s*${title}\\s*$`) })
const lastCrumb = (page) => page.locator('.el-breadcrumb__inner').last()
const field = (scope, label) => scope.locator('.el-form-item').filter({ has: scope.page().locator('.el-form-item__label', { hasText: new RegExp(`^\\s*${label}\\s*$`) }) })
const dialog = (page, title) => page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: title }) })

// Requests still under way, to wait until a screen has read what it reads.
function inFlight(page) {
  const open = new Set()
  page.on('request', (r) => open.add(r))
  page.on('requestfinished', (r) => open.delete(r))
  page.on('requestfailed', (r) => open.delete(r))
  return async function settled() {
    let quiet = 0
    while (quiet < 3) {
      await page.waitForTimeout(100)
      quiet = open.size ? 0 : quiet + 1
    }
  }
}

async function open(page, settled, title) {
  await entry(page, title).click()
  await expectText(lastCrumb(page), title)
  await settled()
}

await runCase('catalogue_first_site', async (page) => {
  const refused = []
  const failed = []
  page.on('response', (r) => {
    if (!r.url().includes('/v1/') || r.ok()) return
    const line = `${r.status()} ${r.request().method()} ${r.url()}`
    ;(r.status() === 400 ? refused : failed).push(line)
  })
  const settled = inFlight(page)
  await openSignedIn(page, '/home')
  for (const group of await page.locator('.el-sub-menu__title').all()) await group.click()
  const titles = (await page.locator('.el-menu-item').allTextContents()).map((t) => t.trim())
  check(titles.length > bySite.length, `the menu lists every screen: ${titles}`)

  const guided = []
  for (const title of titles) {
    await open(page, settled, title)
    const shown = page.locator('[data-test=no-site]')
    if (await shown.isVisible()) {
      await expectText(shown.locator('.el-empty__description'), guide)
      check((await page.locator('.el-table, .el-tree, [data-test=site]').count()) === 0, `${title} shows nothing of a site's content`)
      guided.push(title)
    }
  }
  check(refused.length === 0, `no screen sent a request refused with 400: ${refused.join(', ')}`)
  check(JSON.stringify(guided) === JSON.stringify(bySite), `the screens by site show the guide: ${guided}`)
  if (failed.length) console.log(`other failed replies: ${failed.join(', ')}`)

  // The guide's link leads to the site screen, where the first site is made.
  await open(page, settled, '视频列表')
  await page.locator('[data-test=no-site] a', { hasText: '站点管理' }).click()
  await expectText(lastCrumb(page), '站点管理')
  await ui.button(page, '新增站点').click()
  const add = dialog(page, '新增站点')
  await add.getByPlaceholder('站点名称', { exact: true }).fill('主站')
  await add.locator('button', { hasText: '确定' }).click()
  await expectText(ui.message(page).last(), '新增成功')

  // The only site is picked by itself: the list asks for it.
  const listed = page.waitForResponse((r) => r.url().includes('/v1/video/list?'))
  await open(page, settled, '视频列表')
  const reply = await listed
  const site = new URL(reply.url()).searchParams.get('site_id')
  check(reply.ok() && Number(site) > 0, `the video list asks for the new site: ${reply.status()} ${reply.url()}`)
  await expectText(page.locator('[data-test=site] .el-select__placeholder:not(.is-transparent)'), '主站')
  check((await page.locator('[data-test=no-site]').count()) === 0, 'the guide is gone')

  // A site without areas: the area shows empty, not its id 0; types wait for a category.
  await ui.button(page, '新增视频').click()
  const form = dialog(page, '新增视频')
  await expectText(field(form, '地区').locator('.el-select__placeholder'), '请选择地区')
  await expectText(field(form, '类型').locator('.el-select__placeholder'), '请先选择分类')
  check(refused.length === 0, `no request refused with 400 after the site was made: ${refused.join(', ')}`)
})
