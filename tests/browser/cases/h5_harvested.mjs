// A viewer meets what the catalogue holds as harvested or typed: an address without a template
// says where an operator finds one; the home page shows only blocks with something to show (the
// editor's canvas still explains the others); an advertisement whose jump names another host
// opens a tab of its own and one whose jump is a script does nothing; a video offers only its
// http episode, and a cast member without a person is a plain name.
import { baseURL, check, expectText, operatorToken, runCase } from '../lib/console.mjs'

const template = process.env.LR_H5_TEMPLATE
const video = process.env.LR_H5_VIDEO
const site = (path) => `${baseURL}/h5${path}`
const outside = 'http://127.0.0.7:9/x'

await runCase('h5_harvested', async (page) => {
  await page.setViewportSize({ width: 390, height: 844 })
  const context = page.context()
  // The outside host, answered here so that a tab opened there shows where it went.
  await context.route(outside, (r) => r.fulfill({ status: 200, contentType: 'text/html', body: '<p>outside</p>' }))
  const opened = []
  context.on('page', (p) => opened.push(p))

  await page.goto(site('/'))
  await expectText(
    page.locator('[data-test=site-error]'),
    '站点尚未设置页面模板：请从应用入口打开，或在地址后加上 ?template=模板ID（管理后台「模板管理」列表中的「在 H5 中打开」给出地址）',
  )

  // The blocks with content are there; those lacking a category, a site or an advertisement are
  // not, and no hint meant for the operator is.
  await page.goto(site(`/?template=${template}`))
  const home = page.locator('[data-test=home]')
  await home.locator('.lr-carousel__slide img[alt="跨站特卖"]').waitFor()
  await home.locator('.lr-vgrid', { hasText: '最新上线' }).locator('.lr-vgrid__item', { hasText: '边境追踪' }).waitFor()
  await home.locator('[data-test=ad]', { hasText: '限时会员' }).waitFor()
  await page.waitForLoadState('networkidle')
  check((await home.locator('.lr-state').count()) === 0, 'no state box on the home page')
  check((await home.locator('.lr-banner').count()) === 0, 'no empty banner')
  const text = await home.innerText()
  for (const hidden of ['分类精选', '精选图集', '未设置', '请在', '暂无内容']) check(!text.includes(hidden), `no "${hidden}" on the home page`)

  // "//host" is another host: a tab of its own, the site stays in this one.
  const here = page.url()
  const [tab] = await Promise.all([context.waitForEvent('page'), home.locator('.lr-carousel__slide img[alt="跨站特卖"]').click()])
  await tab.waitForURL(outside)
  check(page.url() === here, `the site stays at ${here}, is at ${page.url()}`)
  await tab.close()

  // A script as the jump: nothing opens and nothing runs; the site goes on.
  await home.locator('[data-test=ad]', { hasText: '限时会员' }).click()
  await home.locator('.lr-vgrid__item', { hasText: '边境追踪' }).click()
  await page.waitForURL((u) => u.pathname === `/h5/video/${video}`)
  await expectText(page.locator('[data-test=video-name]'), '边境追踪')
  check(opened.length === 1, `one tab opened, ${opened.length} were`)

  // Only the http episode of the second line is offered and handed to the player.
  await page.locator('[data-test=episode]').first().waitFor()
  const tabs = await page.locator('.van-tab').allInnerTexts()
  check(JSON.stringify(tabs.map((t) => t.trim())) === '["线路二"]', `only the http line, saw ${JSON.stringify(tabs)}`)
  const episodes = await page.locator('[data-test=episode]').allInnerTexts()
  check(JSON.stringify(episodes.map((t) => t.trim())) === '["正片"]', `only the http episode, saw ${JSON.stringify(episodes)}`)
  const src = await page.locator('[data-test=player] video').evaluate((v) => v.src)
  check(src === 'http://127.0.0.7:9/film.mp4', `the player has the http address, has ${src}`)
  const unsafe = await page.locator('a[href^="javascript:" i], a[href^="data:" i], [src^="javascript:" i], video[src^="data:" i]').count()
  check(unsafe === 0, `no script or data address on the page, found ${unsafe}`)

  // The catalogue's person is a link to the page; the harvested name is a name; neither has a
  // picture to break.
  const cast = page.locator('[data-test=cast]')
  await cast.filter({ hasText: '张三' }).waitFor()
  const people = await cast.evaluateAll((els) => els.map((e) => [e.tagName, e.getAttribute('href') ?? '', e.textContent.trim()]))
  const known = people.find((p) => p[2].includes('李明'))
  const harvested = people.find((p) => p[2].includes('张三'))
  check(known?.[0] === 'A' && known[1] === '/h5/person/61', `李明 links to his page: ${JSON.stringify(known)}`)
  check(harvested && harvested[0] !== 'A' && harvested[1] === '', `张三 is a plain name: ${JSON.stringify(harvested)}`)
  check((await cast.locator('img').count()) === 0, 'no picture without an address')
  check((await page.title()) !== 'x', 'no stored script ran')

  // The editor's canvas still says what the hidden blocks lack.
  await page.goto(`${baseURL}/web/?id=${template}`)
  await page.evaluate((token) => localStorage.setItem('lumenreel.mgr.token', token), operatorToken())
  await page.reload()
  await page.locator('.phone', { hasText: '未设置图集站点：请在全局设置中选择' }).waitFor()
  await page.locator('.phone', { hasText: '请在属性中选择分类' }).waitFor()
})
