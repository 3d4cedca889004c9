// An operator opens the server's address, is refused for a wrong captcha with the server's own
// words, signs in as the super admin, finds the frame and the first page with real figures,
// opens a screen from the menu, comes back through sign-in after the token stops being
// accepted, and signs out.
import { baseURL, check, expectCrumbs, expectText, pathOf, runCase, signInThroughForm, ui, waitForPath } from '../lib/console.mjs'

await runCase('sign_in', async (page) => {
  // The root answers the console, which asks for sign-in first.
  await page.goto(baseURL + '/')
  await waitForPath(page, '/mgr/login')
  const captcha = page.locator('img[alt=验证码]')
  await captcha.waitFor()
  const first = await captcha.getAttribute('src')
  check(first?.startsWith('data:image/png;base64,'), 'the captcha is a PNG picture')
  check(await captcha.evaluate((img) => img.naturalWidth === 200 && img.naturalHeight === 50), 'the captcha picture decodes at 200×50')

  // A click draws a new captcha.
  const drawn = page.waitForResponse((r) => r.url().endsWith('/v1/admin/login/code') && r.status() === 200)
  await captcha.click()
  await drawn
  await page.waitForFunction((old) => document.querySelector('img[alt=验证码]')?.getAttribute('src') !== old, first)

  // The form's own bounds come before any request.
  await ui.input(page, '请输入账号').fill('admin')
  await ui.input(page, '请输入密码').fill('wxyz.8076')
  await ui.input(page, '请输入验证码').fill('12')
  await ui.button(page, '登录').click()
  await expectText(page.locator('.el-form-item__error'), '验证码为 6 位')

  // A wrong captcha meets the real server, whose refusal shows as written.
  await ui.input(page, '请输入验证码').fill('000000')
  const refused = page.waitForResponse((r) => r.url().endsWith('/v1/admin/login'))
  await ui.button(page, '登录').click()
  check((await refused).status() === 400, 'the server refuses the wrong captcha')
  await expectText(ui.alert(page), '验证码不正确，请重试')
  check(pathOf(page) === '/mgr/login', 'still on the sign-in page')

  // Signed in: the frame with the account, the menu and the first page's figures.
  const figures = page.waitForResponse((r) => r.url().endsWith('/v1/common/first_page/info'))
  await signInThroughForm(page)
  await waitForPath(page, '/mgr/home')
  check((await figures).status() === 200, 'the first page reads its figures with the token')
  await expectText(page.locator('[data-test=account]'), 'admin')
  await expectText(page.locator('[data-test=card-config] .figure').nth(1).locator('strong'), '4')
  for (const group of ['视频管理', '图集管理', '文章管理', '广告管理', '系统管理', '账号管理']) {
    await ui.menuGroup(page, group).waitFor()
  }

  // A screen from the menu, with its breadcrumbs; a reload keeps the session.
  await ui.menuGroup(page, '视频管理').click()
  await ui.menuItem(page, '视频列表').click()
  await waitForPath(page, '/mgr/video/list')
  await page.locator('.el-card__header', { hasText: '视频列表' }).waitFor()
  await expectCrumbs(page, ['首页', '视频管理', '视频列表'])
  await page.reload()
  await page.locator('.el-card__header', { hasText: '视频列表' }).waitFor()
  await expectText(page.locator('[data-test=account]'), 'admin')

  // A token the server no longer accepts sends the operator to sign-in, and a new sign-in
  // comes back to the screen they were on.
  await page.evaluate(() => localStorage.setItem('lumenreel.mgr.token', 'revoked'))
  const rejected = page.waitForResponse((r) => r.url().endsWith('/v1/common/first_page/info'))
  await page.goto(baseURL + '/mgr/home')
  check((await rejected).status() === 401, 'the server refuses the revoked token')
  await waitForPath(page, '/mgr/login')
  await expectText(ui.message(page), '登录状态已过期')
  check(new URL(page.url()).searchParams.get('redirect') === '/home', 'sign-in remembers the screen')
  await signInThroughForm(page)
  await waitForPath(page, '/mgr/home')

  // Signing out asks first, then forgets the token.
  await page.locator('[data-test=account]').click()
  await page.locator('.el-dropdown-menu__item', { hasText: '退出登录' }).click()
  await ui.dialog(page).locator('button', { hasText: '退出' }).click()
  await waitForPath(page, '/mgr/login')
  check((await page.evaluate(() => localStorage.getItem('lumenreel.mgr.token'))) === null, 'the token is gone')
  await page.goto(baseURL + '/mgr/video/list')
  await waitForPath(page, '/mgr/login')
})
