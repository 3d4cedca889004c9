// A viewer at 390×844 on a site of harvested films. A line whose path this site does not serve
// says so on the player and offers the next line, which then plays; a film with that one line
// only says so. 「猜你喜欢」 leaves out the video being watched, also after moving to one of its
// suggestions and back. An address that names nothing shows one page with a way home, and ‹ on a
// page opened from a shared link goes to the site's home. The console marks the harvested paths.
import { baseURL, check, expectText, openSignedIn, rowWith, runCase, waitForRow } from '../lib/console.mjs'

const template = process.env.LR_H5_TEMPLATE
const [two, one, none] = [process.env.LR_H5_TWO_LINES, process.env.LR_H5_ONE_LINE, process.env.LR_H5_NO_LINE]
const site = (path) => `${baseURL}/h5${path}`
const phone = { width: 390, height: 844 }

// The videos 「猜你喜欢」 shows, by id, once it has read them.
async function suggestions(page) {
  const grid = page.locator('[data-test=design-video_detail] .lr-vgrid', { hasText: '猜你喜欢' })
  await grid.locator('.lr-vgrid__item').first().waitFor()
  await page.waitForLoadState('networkidle')
  return grid.locator('.lr-vgrid__item').evaluateAll((els) => els.map((e) => e.getAttribute('data-video')))
}

async function watching(page, id, name) {
  await page.waitForURL((u) => u.pathname === `/h5/video/${id}`)
  await expectText(page.locator('[data-test=video-name]'), name)
  const ids = await suggestions(page)
  check(!ids.includes(id), `猜你喜欢 on video ${id} leaves it out, lists ${JSON.stringify(ids)}`)
  return ids
}

await runCase('h5_viewer', async (page) => {
  await page.setViewportSize(phone)
  const context = page.context()

  // The harvested path of 线路一 is not on this site: the player says so and offers 线路二.
  await page.goto(site(`/?template=${template}`))
  await page.locator('[data-test=home] .lr-vgrid__item', { hasText: '疾风追击' }).click()
  const ids = await watching(page, two, '疾风追击')
  check(ids.includes(one) && ids.includes(none), `the other films are suggested: ${JSON.stringify(ids)}`)
  const failure = page.locator('[data-test=player-failure]')
  await expectText(failure.locator('div').first(), '该线路暂时无法播放')
  await expectText(failure.locator('[data-test=next-line]'), '换到线路二')
  await failure.locator('[data-test=next-line]').click()
  await page.locator('.van-tab--active', { hasText: '线路二' }).waitFor()
  await failure.waitFor({ state: 'detached' })
  // The site starts a chosen line by itself (its autoplay setting is on unless the viewer turns it off).
  await page.waitForFunction(() => (document.querySelector('video')?.currentTime ?? 0) > 1, null, { timeout: 20_000 })
  check((await failure.count()) === 0, 'the second line plays without a failure')

  // A suggestion is another video, whose own suggestions leave it out and list the first again;
  // ‹ within the site goes back to where the viewer came from.
  await page.locator('[data-test=design-video_detail] .lr-vgrid__item', { hasText: '孤城夜行' }).click()
  const next = await watching(page, one, '孤城夜行')
  check(next.includes(two), `the film watched before is suggested now: ${JSON.stringify(next)}`)
  // Its only line fails: said so, with no line to offer.
  await expectText(failure.locator('div').first(), '该线路暂时无法播放')
  check((await failure.locator('[data-test=next-line]').count()) === 0, 'no other line to offer')
  await page.locator('.van-nav-bar__left').click()
  await watching(page, two, '疾风追击')

  // Addresses that name nothing: one page with a way home, not the server's wording.
  for (const path of ['/video/abc', '/article/0', `/video/999999`, '/atlas/-1', '/person/12345678901234567890']) {
    await page.goto(site(path))
    await expectText(page.locator('[data-test=not-found] .van-empty__description'), '内容不存在或已下架')
    const text = await page.locator('body').innerText()
    for (const raw of ['invalid value', 'int64', '文章ID不能为空', '视频不存在', '图集不存在', '影人不存在']) check(!text.includes(raw), `${path}: no "${raw}" on the page: ${text}`)
  }
  await page.locator('[data-test=go-home]').click()
  await page.locator('[data-test=home] .lr-vgrid__item', { hasText: '疾风追击' }).waitFor()

  // A shared link opened in a tab of its own: ‹ has no page of the site behind it and goes home.
  for (const path of [`/video/${none}`, '/video/999999']) {
    const shared = await context.newPage()
    await shared.setViewportSize(phone)
    await shared.goto(site(path))
    await shared.locator('.van-nav-bar__left').click()
    await shared.waitForURL((u) => u.pathname === '/h5/' || u.pathname === '/h5')
    await shared.locator('[data-test=home] .lr-vgrid__item', { hasText: '疾风追击' }).waitFor()
    await shared.close()
  }

  // The console's play lines of the harvested film mark both paths and say where the play
  // domains are kept; a full address is not marked.
  await page.setViewportSize({ width: 1366, height: 900 })
  await openSignedIn(page, '/video/list')
  await waitForRow(page, (c) => c.includes('疾风追击'), '疾风追击')
  await rowWith(page, '疾风追击').locator('button', { hasText: '编辑' }).click()
  const form = page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: '编辑视频' }) })
  await form.locator('.el-tabs__item', { hasText: '播放线路' }).click()
  const marks = form.locator('[data-test=relative-address]')
  await marks.first().waitFor()
  check((await marks.count()) === 2, `both harvested paths are marked, ${await marks.count()} are`)
  check((await marks.first().innerText()).includes('系统管理 › 播放线路'), 'the mark says where play domains are kept')
  await form.locator('[data-test=line-1]').getByPlaceholder('播放地址').fill('https://play.example.com/hls/index.m3u8')
  await page.waitForFunction(() => document.querySelectorAll('[data-test=relative-address]').length === 1)
  check((await form.locator('[data-test=line-2] [data-test=relative-address]').count()) === 1, 'the path left is still marked')
})
