// The console and the editor run under their content security policy, which allows only their
// own script files: an operator signs in and opens screens of every kind (figures, lists, trees,
// forms, a document page, the editor), and not one of them needs a script the policy refuses,
// an inline one or one from elsewhere. The case first proves that it sees such a refusal.
import { baseURL, check, runCase, signInThroughForm, waitForPath } from '../lib/console.mjs'

const screens = [
  ['/home', '首页'],
  ['/video/list', '视频列表'],
  ['/video/categ', '视频分类'],
  ['/video/person', '影人管理'],
  ['/advertising/library', '广告库'],
  ['/template', '模板管理'],
  ['/backups', '备份管理'],
  ['/system/settings', '系统设置'],
  ['/admin/list', '管理员列表'],
]

await runCase('console_own_scripts', async (page) => {
  // Every refusal the page reports, and every one the browser logs.
  const refused = []
  await page.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (e) => {
      window.__refusals = window.__refusals ?? []
      window.__refusals.push(`${e.violatedDirective} ${e.blockedURI}`)
    })
  })
  page.on('console', (m) => {
    if (/Content Security Policy|Refused to (execute|load|evaluate|frame)/.test(m.text())) refused.push(m.text())
  })
  const pageRefusals = () => page.evaluate(() => window.__refusals ?? [])

  const root = await page.goto(baseURL + '/')
  check(/script-src 'self'/.test((await root.headerValue('content-security-policy')) ?? ''), 'the console is served under its policy')
  await waitForPath(page, '/mgr/login')

  // An inline script on this page is refused and seen: the case would catch a screen that needs one.
  await page.evaluate(() => {
    const s = document.createElement('script')
    s.textContent = 'window.__inline = 1'
    document.head.appendChild(s)
  })
  await page.waitForFunction(() => (window.__refusals ?? []).length > 0)
  check((await page.evaluate(() => window.__inline)) === undefined, 'the inline script did not run')
  check(refused.some((t) => /inline script/.test(t)), `the browser logged the refusal, saw ${JSON.stringify(refused)}`)
  refused.length = 0
  await page.reload()

  await signInThroughForm(page)
  await waitForPath(page, '/mgr/home')
  for (const [path, title] of screens) {
    await page.goto(baseURL + '/mgr' + path)
    await page.locator('.el-breadcrumb__inner', { hasText: title }).last().waitFor()
    await page.waitForLoadState('networkidle')
    const seen = [...refused, ...(await pageRefusals())]
    check(seen.length === 0, `${path} needs nothing the policy refuses, saw ${JSON.stringify(seen)}`)
  }

  // A document page and the editor, which share the policy.
  for (const [path, ready] of [
    ['/mgr/changeLog.html', '#doc article > *'],
    ['/web/', '#app > *'],
  ]) {
    const res = await page.goto(baseURL + path)
    check((await res.headerValue('x-frame-options')) === 'SAMEORIGIN', `${path} may be framed only by the site`)
    await page.locator(ready).first().waitFor()
    await page.waitForLoadState('networkidle')
    const seen = [...refused, ...(await pageRefusals())]
    check(seen.length === 0, `${path} needs nothing the policy refuses, saw ${JSON.stringify(seen)}`)
  }
})
