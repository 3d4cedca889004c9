// The first page names the settings that are missing and leads to each one's screen, and the
// change log opens at the running version. The test
// stored the image domains only, so three of the four counted settings are missing.
import { check, expectText, openSignedIn, runCase, waitForPath } from '../lib/console.mjs'

await runCase('dashboard_settings', async (page) => {
  await openSignedIn(page, '/home')
  const card = page.locator('[data-test=card-config]')
  await expectText(card.locator('.figure').nth(1).locator('strong'), '3')
  const links = card.locator('[data-test=missing-settings] a')
  await expectText(links.last(), '去配置影片资料接口')
  const named = (await links.allTextContents()).map((t) => t.trim())
  check(JSON.stringify(named) === JSON.stringify(['去配置基础设置', '去配置图片上传', '去配置影片资料接口']), `the missing settings named: ${JSON.stringify(named)}`)

  // Each leads to its own tab of the settings screen; the count itself to the first one.
  for (const [i, tab, label] of [[2, 'movie', '影片资料接口'], [0, 'base', '基础设置']]) {
    await openSignedIn(page, '/home')
    await links.nth(i).click()
    await waitForPath(page, '/mgr/system/settings')
    check(new URL(page.url()).searchParams.get('tab') === tab, `the ${tab} tab asked: ${page.url()}`)
    await expectText(page.locator('.el-tabs__item.is-active'), label)
  }
  await openSignedIn(page, '/home')
  await card.locator('.figure').nth(1).locator('a').click()
  await waitForPath(page, '/mgr/system/settings')
  await expectText(page.locator('.el-tabs__item.is-active'), '基础设置')

  // The change log opens at the notes of the version the first page shows.
  await openSignedIn(page, '/home')
  const version = ((await page.locator('.el-descriptions__cell', { hasText: /^\d+\.\d+\.\d+$/ }).first().textContent()) ?? '').trim()
  check(/^\d+\.\d+\.\d+$/.test(version), `the running version on the first page: "${version}"`)
  const [log] = await Promise.all([page.waitForEvent('popup'), page.locator('a.doc', { hasText: '更新日志' }).click()])
  await expectText(log.locator('[data-test=running-version]'), `当前运行版本：${version}`)
  await expectText(log.locator('h2.current-version'), `${version}（当前版本）`)
  check(!(await log.locator('article').textContent()).includes('Vue'), 'release notes, not build notes')
})
