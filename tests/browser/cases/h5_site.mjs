// A viewer on a phone: the home page of the published template, a search, an HLS line played past
// one second, a like, a favourite and a share, an atlas swiped, an article chapter read, and the
// favourite still kept after a reload; the module, list and detail pages show what the design
// holds for them. The GoogleTest side checks the counts the server stored.
import { baseURL, check, expectText, runCase } from '../lib/console.mjs'

const template = process.env.LR_H5_TEMPLATE
const site = (path) => `${baseURL}/h5${path}`

await runCase('h5_site', async (page) => {
  // A phone: its screen and a touch screen the swipes go through.
  await page.setViewportSize({ width: 390, height: 844 })
  const cdp = await page.context().newCDPSession(page)
  await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 })

  // Home: the API calls of the first screen are few.
  const apiCalls = []
  page.on('request', (r) => {
    if (new URL(r.url()).pathname.startsWith('/v1/')) apiCalls.push(new URL(r.url()).pathname)
  })
  await page.goto(site(`/?template=${template}`))
  // The design's home components, each with the seeded content, by the shared renderers.
  const home = page.locator('[data-test=home]')
  await home.locator('.lr-search input[placeholder="搜索影片、演员"]').waitFor()
  await home.locator('.lr-carousel__slide img[alt="新片速递"]').waitFor()
  await home.locator('.lr-nav__item', { hasText: '电影' }).waitFor()
  await home.locator('.lr-vgrid', { hasText: '最新上线' }).locator('.lr-vgrid__item', { hasText: '星际远航' }).waitFor()
  await home.locator('.lr-vlist', { hasText: '热播榜' }).locator('.lr-vlist__row', { hasText: '海底两万里' }).waitFor()
  await home.locator('.lr-people__item', { hasText: '李明' }).waitFor()
  // Pictures the API names relative to the server load from it.
  await page.waitForFunction(() => [...document.querySelectorAll('.lr-carousel__slide img')].some((i) => i.complete && i.naturalWidth > 0))
  await page.waitForLoadState('networkidle')
  // The settings file still holds its placeholders: the template names the site.
  await expectText(page.locator('[data-test=app-name]'), '周末影院')
  check(apiCalls.length <= 6, `at most 6 API calls for the first screen, made ${apiCalls.length}: ${apiCalls.join(', ')}`)
  console.log(`home: ${apiCalls.length} API calls for the first screen: ${apiCalls.join(', ')}`)

  // Search by the actor's name finds the actor and the video he plays in.
  await home.locator('.lr-search input').fill('李明')
  await home.locator('.lr-search input').press('Enter')
  await page.locator('[data-test=video-card]', { hasText: '星际远航' }).waitFor()
  await page.locator('[data-test=person-card]', { hasText: '李明' }).waitFor()

  // The video page: the before-play advertisement, then the HLS line plays past one second.
  await page.locator('[data-test=video-card]', { hasText: '星际远航' }).click()
  await expectText(page.locator('[data-test=video-name]'), '星际远航')
  await page.locator('[data-test=cast]', { hasText: '船长' }).waitFor()
  await page.locator('[data-test=before-play-ad]').waitFor()
  await page.locator('[data-test=before-play-skip]').click()
  await page.waitForFunction(() => (document.querySelector('video')?.currentTime ?? 0) > 1, null, { timeout: 20_000 })
  // The playing position is kept for this episode (video 51, line 1, first episode).
  await page.evaluate(() => document.querySelector('video')?.pause())
  const kept = await page.evaluate(() => JSON.parse(localStorage.getItem('lumenreel.h5.positions') ?? '{}'))
  check(kept['51:1:0'] >= 1, `a position of at least 1 s for 51:1:0, kept ${JSON.stringify(kept)}`)
  await page.locator('[data-test=like]').click()
  await expectText(page.locator('[data-test=like]'), '已赞 1')
  await page.locator('[data-test=favourite]').click()
  await expectText(page.locator('[data-test=favourite]'), '已收藏 1')
  // The design's video detail page below the details, in place of the page's own like list.
  await page.locator('[data-test=design-video_detail] .lr-vlist', { hasText: '大家都在看' }).locator('.lr-vlist__row', { hasText: '海底两万里' }).waitFor()
  check((await page.locator('[data-test=like-list]').count()) === 0, 'no like list of the page under the designed one')
  // A share copies the address (no share sheet on this browser), naming the template so that a
  // phone that never opened the site sees the same one.
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: baseURL })
  await page.locator('[data-test=share]').click()
  await expectText(page.locator('[data-test=share]'), '分享 1')
  const shared = new URL(await page.evaluate(() => navigator.clipboard.readText()))
  check(shared.pathname === '/h5/video/51' && shared.searchParams.get('template') === template, `the shared address names the video and template ${template}: ${shared}`)

  // The video tab opens on the design's video home page, over the videos of every category; a
  // category shows the design's list page above its filters instead.
  await page.goto(site('/videos'))
  await page.locator('[data-test=design-video_home]', { hasText: '周末放映厅' }).waitFor()
  await page.locator('[data-test=design-video_home] .lr-vgrid', { hasText: '影视精选' }).locator('.lr-vgrid__item', { hasText: '星际远航' }).waitFor()
  await page.locator('[data-test=videos] [data-test=video-card]', { hasText: '海底两万里' }).waitFor()
  await page.locator('.van-tab', { hasText: '电影' }).click()
  await page.waitForURL(/\/h5\/videos\/41$/)
  await page.locator('[data-test=design-video_list]', { hasText: '本周必看' }).waitFor()
  // Opened by its address (as the home page's category navigation does), the category stays.
  await page.reload()
  await page.locator('[data-test=design-video_list]', { hasText: '本周必看' }).waitFor()
  await page.locator('.van-tab--active', { hasText: '电影' }).waitFor()
  check((await page.locator('[data-test=design-video_home]').count()) === 0, 'the video home page gone on a category')

  // An atlas category shows the design's atlas list page; all of them, its atlas home page, from
  // which an atlas opens with its first picture, and a swipe turns to the second.
  await page.goto(site('/atlases?categ=42'))
  await page.locator('[data-test=design-atlas_list]', { hasText: '风光专区' }).waitFor()
  await page.locator('[data-test=atlas-card]', { hasText: '雪山日出' }).waitFor()
  await page.locator('.van-tab', { hasText: '全部' }).click()
  await page.locator('.lr-agrid', { hasText: '精选图集' }).locator('.lr-agrid__item', { hasText: '雪山日出' }).click()
  await expectText(page.locator('[data-test=atlas-name]'), '雪山日出')
  await expectText(page.locator('[data-test=atlas-count]'), '1 / 2')
  const box = await page.locator('[data-test=atlas-picture]').first().boundingBox()
  const y = box.y + box.height / 2
  const touch = (type, x) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] })
  await touch('touchStart', box.x + box.width * 0.8)
  for (const f of [0.7, 0.6, 0.5, 0.4, 0.3, 0.2]) await touch('touchMove', box.x + box.width * f)
  await touch('touchEnd')
  await expectText(page.locator('[data-test=atlas-count]'), '2 / 2')
  await page.locator('[data-test=design-atlas_detail]', { hasText: '摄影师原创作品' }).waitFor()

  // The novel tab on a category: the design's article list page above the category's novels.
  await page.goto(site('/articles?categ=43'))
  await page.locator('[data-test=design-article_list]', { hasText: '科幻书单' }).waitFor()
  await page.locator('[data-test=article-card]', { hasText: '群星之间' }).waitFor()

  // An article: the reader opens its first chapter, turns to the next, and a larger font stays.
  await page.goto(site('/article/91'))
  await expectText(page.locator('[data-test=article-name]'), '群星之间')
  await page.locator('[data-test=design-article_detail] .lr-alist', { hasText: '同类好书' }).locator('.lr-alist__row', { hasText: '群星之间' }).waitFor()
  await page.locator('[data-test=read]').click()
  await page.locator('[data-test=chapter-text]', { hasText: '清晨，飞船离开了港口。' }).waitFor()
  await page.locator('[data-test=next-chapter]').click()
  await page.locator('[data-test=chapter-text]', { hasText: '风暴来临的那天' }).waitFor()
  const before = await page.locator('[data-test=chapter-text]').evaluate((e) => getComputedStyle(e).fontSize)
  await page.locator('[data-test=font-larger]').click()
  await page.waitForFunction((b) => getComputedStyle(document.querySelector('[data-test=chapter-text]')).fontSize !== b, before)

  // The favourite survives a reload; the reader goes on at the chapter left.
  await page.goto(site('/favourites'))
  await page.reload()
  await page.locator('[data-test=favourite-item]', { hasText: '星际远航' }).waitFor()
  await page.goto(site('/article/91'))
  await expectText(page.locator('[data-test=read]'), '继续阅读')
  await page.locator('[data-test=read]').click()
  await page.locator('[data-test=chapter-text]', { hasText: '风暴来临的那天' }).waitFor()
})
