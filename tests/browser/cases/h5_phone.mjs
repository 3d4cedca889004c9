// A viewer's first visit on a phone: the library's pop-up opens on the home page with no start
// advertisement before it; the 电影 tab shows films only, the design's list page included; and an
// atlas chapter of three pictures shows three, each loaded, swiped one after the other.
import { baseURL, check, expectText, runCase } from '../lib/console.mjs'

const template = process.env.LR_H5_TEMPLATE
const atlas = process.env.LR_H5_ATLAS
const site = (path) => `${baseURL}/h5${path}`

await runCase('h5_phone', async (page) => {
  await page.setViewportSize({ width: 390, height: 844 })
  const cdp = await page.context().newCDPSession(page)
  await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 })

  // The pop-up on the home page, by its own rule.
  await page.goto(site(`/?template=${template}`))
  await page.locator('[data-test=home] .lr-vgrid__item', { hasText: '星际远航' }).waitFor()
  const popup = page.locator('.van-popup [data-test=ad][data-ad-kind="2"]')
  await popup.locator('img[alt="新人福利"]').waitFor({ state: 'visible' })
  check((await page.locator('[data-test=start-ad]').count()) === 0, 'no start advertisement')
  await page.locator('.van-popup__close-icon').click()
  await popup.waitFor({ state: 'hidden' })

  // A category page: the design's list page and the list below it hold the category's films, and
  // no video of another category shows anywhere on it.
  await page.goto(site('/videos/41'))
  await page.locator('.van-tab--active', { hasText: '电影' }).waitFor()
  await page.locator('[data-test=design-video_list] .lr-vgrid', { hasText: '全部' }).locator('.lr-vgrid__item', { hasText: '星际远航' }).waitFor()
  await page.locator('[data-test=videos] [data-test=video-card]', { hasText: '星际远航' }).waitFor()
  await page.waitForLoadState('networkidle')
  const names = await page.locator('.lr-vgrid__item, [data-test=video-card]').allTextContents()
  check(!names.some((n) => n.includes('机甲少年')), `no anime on the 电影 page, saw ${JSON.stringify(names)}`)
  // The other tab holds the anime and not the film.
  await page.locator('.van-tab', { hasText: '动漫' }).click()
  await page.locator('[data-test=design-video_list] .lr-vgrid__item', { hasText: '机甲少年' }).waitFor()
  await page.waitForLoadState('networkidle')
  const anime = await page.locator('.lr-vgrid__item, [data-test=video-card]').allTextContents()
  check(!anime.some((n) => n.includes('星际远航')), `no film on the 动漫 page, saw ${JSON.stringify(anime)}`)

  // The atlas: one picture per stored address, all of them loading.
  await page.goto(site(`/atlas/${atlas}`))
  await expectText(page.locator('[data-test=atlas-name]'), '山间四季')
  await expectText(page.locator('[data-test=atlas-count]'), '1 / 3')
  const pictures = page.locator('[data-test=atlas-picture]')
  check((await pictures.count()) === 3, `three pictures, saw ${await pictures.count()}`)
  await page.waitForFunction(() => {
    const imgs = [...document.querySelectorAll('[data-test=atlas-picture]')]
    return imgs.length === 3 && imgs.every((i) => i.complete && i.naturalWidth > 0)
  })
  const box = await pictures.first().boundingBox()
  const y = box.y + box.height / 2
  const touch = (type, x) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] })
  for (const want of ['2 / 3', '3 / 3']) {
    await touch('touchStart', box.x + box.width * 0.8)
    for (const f of [0.7, 0.6, 0.5, 0.4, 0.3, 0.2]) await touch('touchMove', box.x + box.width * f)
    await touch('touchEnd')
    await expectText(page.locator('[data-test=atlas-count]'), want)
  }
})
