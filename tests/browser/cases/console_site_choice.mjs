// A new browser opens the video list on the enabled site, not on the disabled empty one that the
// list names first; a site chosen by hand is kept across a reload, and its empty list says which
// site holds videos and switches to it.
import { check, expectText, openSignedIn, runCase, waitForRow } from '../lib/console.mjs'

const picked = (page) => page.locator('[data-test=site] .el-select__placeholder:not(.is-transparent)')

await runCase('console_site_choice', async (page) => {
  await openSignedIn(page, '/video/list')
  await expectText(picked(page), '主站')
  await waitForRow(page, (c) => c.includes('远山'), 'a video of 主站')

  await page.locator('[data-test=site]').click()
  await page.locator('.el-select-dropdown__item', { hasText: '临时站' }).click()
  await expectText(picked(page), '临时站（已禁用）')
  const note = page.locator('[data-test=elsewhere]')
  await note.filter({ hasText: '站点“主站”有 3 个视频' }).waitFor()

  await page.reload()
  await expectText(picked(page), '临时站（已禁用）')
  await note.filter({ hasText: '主站' }).waitFor()
  check(await page.evaluate(() => localStorage.getItem('lumenreel.mgr.site')) === '62', 'the choice is kept in the browser')

  await note.locator('button', { hasText: '切换到该站点' }).click()
  await expectText(picked(page), '主站')
  await waitForRow(page, (c) => c.includes('远山'), 'the videos of 主站 again')
})
