// Every screen of the side menu, opened through the menu as an operator does, and the first edit
// of a video after the page loaded: not one page error and not one console error on the way. At
// 1440 px the fixed 操作 column of the big lists covers none of their columns.
import { check, expectText, openSignedIn, rowWith, runCase, waitForRow } from '../lib/console.mjs'

await runCase('console_tour', async (page) => {
  const errors = []
  page.on('pageerror', (e) => errors.push(`[pageerror] ${e.message}`))
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(`[console] ${m.text()}`)
  })
  const clean = (where) => {
    check(errors.length === 0, `no error at ${where}, saw ${JSON.stringify(errors)}`)
  }

  await page.evaluate(() => localStorage.setItem('lumenreel.mgr.site', '11')).catch(() => {})
  await openSignedIn(page, '/home')
  await page.evaluate(() => localStorage.setItem('lumenreel.mgr.site', '11'))
  await page.reload()
  await page.locator('[data-test=account]').waitFor()

  // Unfold every group, then take the entries as the menu lists them.
  const groups = page.locator('.el-sub-menu')
  for (let i = 0; i < (await groups.count()); i++) {
    const g = groups.nth(i)
    if (!(await g.evaluate((e) => e.classList.contains('is-opened')))) await g.locator('.el-sub-menu__title').first().click()
  }
  const titles = (await page.locator('.el-menu-item').allTextContents()).map((t) => t.trim()).filter(Boolean)
  check(titles.length >= 30, `the menu lists every screen, saw ${titles.length}: ${titles.join('、')}`)
  for (const title of titles) {
    await page.locator('.el-menu-item').filter({ hasText: new RegExp(`^\\s*${title}\\s*$`) }).click()
    await expectText(page.locator('.el-breadcrumb__inner').last(), title)
    await page.waitForLoadState('networkidle')
    await page.waitForTimeout(200)
    clean(title)
  }

  // At 1440 px the lists' own columns stay clear of the fixed 操作 column.
  await page.setViewportSize({ width: 1440, height: 900 })
  for (const path of ['/video/list', '/video/album', '/video/person', '/site']) {
    await openSignedIn(page, path)
    await page.locator('.el-table__header th', { hasText: '操作' }).first().waitFor()
    await page.waitForLoadState('networkidle')
    const heads = await page.locator('.el-table__header-wrapper th').evaluateAll((ths) =>
      ths.map((th) => ({ text: th.textContent.trim(), left: th.getBoundingClientRect().left, right: th.getBoundingClientRect().right })),
    )
    const op = heads.find((h) => h.text === '操作')
    const covered = heads.filter((h) => h !== op && h.right > op.left + 1).map((h) => h.text)
    check(covered.length === 0, `${path}: nothing under 操作 at 1440 px, covered ${JSON.stringify(covered)} (${JSON.stringify(heads)})`)
  }
  await page.setViewportSize({ width: 1366, height: 900 })

  // The first video edit after a load, on the (disabled) site that holds the video.
  await page.evaluate(() => localStorage.setItem('lumenreel.mgr.site', '11'))
  await openSignedIn(page, '/video/list')
  await waitForRow(page, (c) => c.includes('深海'), '深海')
  await rowWith(page, '深海').locator('button', { hasText: '编辑' }).click()
  const form = page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: '编辑视频' }) })
  await form.locator('.el-form-item', { hasText: '片名' }).locator('input').waitFor()
  check((await form.locator('.el-form-item', { hasText: '片名' }).locator('input').first().inputValue()) === '深海', 'the video is read into the form')
  for (const tab of ['封面与简介', '播放线路', '演职人员', '人气与评分', '基本信息']) await form.locator('.el-tabs__item', { hasText: tab }).click()
  await page.waitForLoadState('networkidle')
  await page.keyboard.press('Escape')
  await form.waitFor({ state: 'hidden' })
  clean('the first video edit')
})
