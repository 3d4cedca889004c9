// The Node side of the browser cases: Debian's Chromium driven by playwright-core against the
// server the GoogleTest side started. A case file calls runCase once; every step waits for what
// the screen shows, never for a fixed time. On failure the page's screenshot and console log are
// kept in LR_ARTIFACTS.
//
// Environment (set by tests/browser/browser_case.cpp):
//   LR_BASE_URL   the server's address, e.g. http://127.0.0.1:40123
//   LR_TOKEN      a stored operator token of the super admin, made as sign-in makes it
//   LR_ADMIN_ID   the super admin's account identifier
//   LR_WEB_DIR    the npm workspace, whose node_modules hold playwright-core
//   LR_ARTIFACTS  where a failing case leaves its screenshot and log
//   LR_CHROMIUM   the browser (default /usr/bin/chromium)
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { tmpdir } from 'node:os'
import { basename, join } from 'node:path'

const env = (name) => {
  const v = process.env[name]
  if (!v) throw new Error(`${name} is not set`)
  return v
}

export const baseURL = env('LR_BASE_URL')
export const operatorToken = () => env('LR_TOKEN')
export const operatorId = () => env('LR_ADMIN_ID')
export const superAdmin = { username: 'admin', password: 'wxyz.8076' }

const { chromium } = createRequire(join(env('LR_WEB_DIR'), 'package.json'))('playwright-core')

// Each wait gives up after this long; a whole case after caseLimitMs.
const waitMs = 30_000
const caseLimitMs = 240_000

export async function runCase(name, body) {
  const profile = mkdtempSync(join(tmpdir(), 'lr-browser-'))
  const log = []
  let browser
  let page
  const timer = setTimeout(() => {
    console.error(`${name}: still running after ${caseLimitMs / 1000} s`)
    process.exit(1)
  }, caseLimitMs)
  try {
    // A persistent context is the way playwright takes a fresh profile folder of our own.
    browser = await chromium.launchPersistentContext(profile, {
      executablePath: process.env.LR_CHROMIUM || '/usr/bin/chromium',
      headless: true,
      args: [
        '--headless',
        '--no-sandbox',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
      ],
      locale: 'zh-CN',
      viewport: { width: 1366, height: 900 },
    })
    browser.setDefaultTimeout(waitMs)
    page = browser.pages()[0] ?? (await browser.newPage())
    page.on('console', (m) => log.push(`[${m.type()}] ${m.text()}`))
    page.on('pageerror', (e) => log.push(`[pageerror] ${e.message}`))
    const started = Date.now()
    page.on('requestfinished', async (r) => {
      const t = r.timing()
      log.push(`[${Date.now() - started} ms] ${r.method()} ${r.url()} ${Math.round(t.responseEnd)} ms`)
    })
    page.on('requestfailed', (r) => log.push(`[requestfailed] ${r.method()} ${r.url()} ${r.failure()?.errorText ?? ''}`))
    await body(page)
    console.log(`${name}: passed`)
    // For a look at what a passing case ends on: LR_BROWSER_LOG=1 prints the requests and the
    // console, and a screenshot goes next to those of failures.
    if (process.env.LR_BROWSER_LOG) {
      console.log(log.join('\n'))
      mkdirSync(env('LR_ARTIFACTS'), { recursive: true })
      await page.screenshot({ path: join(env('LR_ARTIFACTS'), `${basename(name)}.passed.png`), fullPage: true })
    }
  } catch (e) {
    const dir = env('LR_ARTIFACTS')
    mkdirSync(dir, { recursive: true })
    const stem = join(dir, basename(name))
    if (page) await page.screenshot({ path: `${stem}.png`, fullPage: true }).catch(() => {})
    writeFileSync(`${stem}.log`, `${e?.stack ?? e}\n\npage: ${page?.url() ?? ''}\n${log.join('\n')}\n`)
    console.error(`${name}: FAILED at ${page?.url() ?? 'start'}\n${e?.stack ?? e}`)
    console.error(`screenshot and log: ${stem}.png, ${stem}.log`)
    process.exitCode = 1
  } finally {
    clearTimeout(timer)
    await browser?.close().catch(() => {})
    rmSync(profile, { recursive: true, force: true })
  }
}

// A step that fails with what was expected.
export function check(ok, what) {
  if (!ok) throw new Error(`expected: ${what}`)
}

// Waits until the locator shows exactly `text` (trimmed), or fails naming both.
export async function expectText(locator, text) {
  const deadline = Date.now() + waitMs
  let seen = ''
  while (Date.now() < deadline) {
    seen = ((await locator.first().textContent({ timeout: waitMs }).catch(() => '')) ?? '').trim()
    if (seen === text) return
    await locator.page().waitForTimeout(100)
  }
  throw new Error(`expected "${text}", saw "${seen}"`)
}

// Waits until the breadcrumbs read `trail` (["首页", "视频管理", ...]).
export async function expectCrumbs(page, trail) {
  const want = trail.join(' / ')
  const items = page.locator('.el-breadcrumb__inner')
  const deadline = Date.now() + waitMs
  let seen = ''
  while (Date.now() < deadline) {
    seen = (await items.allTextContents()).map((t) => t.trim()).join(' / ')
    if (seen === want) return
    await page.waitForTimeout(100)
  }
  throw new Error(`expected the breadcrumbs "${want}", saw "${seen}"`)
}

// Drags `source` onto `target` until `took()` holds. On a busy machine Playwright can miss the
// browser's start of a drag (the move that starts it waits for the next frame), and then nothing
// is dropped and nothing changes; such a drag is tried again, a few times.
export async function dragUntil(source, target, options, took) {
  const page = source.page()
  for (let attempt = 1; ; attempt++) {
    await source.dragTo(target, options)
    const deadline = Date.now() + 5_000
    while (Date.now() < deadline) {
      if (await took()) return
      await page.waitForTimeout(100)
    }
    if (attempt === 4) throw new Error('expected: the drag to take, four drags did nothing')
  }
}

// Element Plus widgets by what an operator sees.
export const ui = {
  input: (page, placeholder) => page.getByPlaceholder(placeholder, { exact: true }),
  button: (page, text) => page.locator('button', { hasText: text }),
  menuGroup: (page, text) => page.locator('.el-sub-menu__title', { hasText: text }),
  menuItem: (page, text) => page.locator('.el-menu-item', { hasText: text }),
  alert: (page) => page.locator('.el-alert__title'),
  message: (page) => page.locator('.el-message__content'),
  dialog: (page) => page.locator('.el-message-box'),
  // The control of the form item with that label.
  field: (scope, label) => scope.locator('.el-form-item', { has: scope.locator('.el-form-item__label', { hasText: label }) }),
}

// The path of the page's address below the server, e.g. "/mgr/login".
export function pathOf(page) {
  return new URL(page.url()).pathname
}

export async function waitForPath(page, path) {
  await page.waitForURL((u) => u.pathname === path)
}

// Signs in through the form. The captcha's code never leaves the server, so the form's own
// sign-in request is answered here with the stored token the test made, after checking that the
// form sent what the operator typed; every later call meets the real server with that token.
export async function signInThroughForm(page, { username, password, code = 'ABCD12', role = '超级管理员' } = superAdmin) {
  let sent
  await page.route('**/v1/admin/login', async (route) => {
    sent = route.request().postDataJSON()
    await route.fulfill({
      status: 200,
      contentType: 'application/json',
      body: JSON.stringify({
        admin: { admin_id: operatorId(), user_name: username, role, login_time: '0', login_ip: '', ip_addr: '', created_at: '0', status: 1, remark: '' },
        token: operatorToken(),
      }),
    })
  })
  await ui.input(page, '请输入账号').fill(username)
  await ui.input(page, '请输入密码').fill(password)
  await ui.input(page, '请输入验证码').fill(code)
  await ui.button(page, '登录').click()
  await page.locator('[data-test=account]').waitFor()
  await page.unroute('**/v1/admin/login')
  check(sent?.username === username && sent?.password === password && sent?.code === code, `the form sent what was typed, sent ${JSON.stringify(sent)}`)
}

// Opens a screen of the console already signed in as the super admin with the stored token, as
// a sign-in would have left the browser.
// Chooses the site the next screen opens on. The screen on show may still be reading the site
// list, and a browser without a choice then stores the first enabled site: that read ends first.
export async function keepSite(page, id) {
  await page.waitForLoadState('networkidle')
  await page.evaluate((site) => localStorage.setItem('lumenreel.mgr.site', site), String(id))
}

export async function openSignedIn(page, path) {
  await page.goto(baseURL + '/mgr/login')
  await page.evaluate(
    ([token, id]) => {
      localStorage.setItem('lumenreel.mgr.token', token)
      localStorage.setItem('lumenreel.mgr.account', JSON.stringify({ admin_id: id, user_name: 'admin', role: '超级管理员' }))
    },
    [operatorToken(), operatorId()],
  )
  await page.goto(baseURL + '/mgr' + path)
  await page.locator('[data-test=account]').waitFor()
}

// The rows of the visible table (of the page, or of a dialog or drawer), each as its cells' texts.
export async function tableRows(scope) {
  return scope.locator('.el-table__body-wrapper tr.el-table__row').evaluateAll((rows) =>
    rows.map((r) => [...r.querySelectorAll('td')].map((td) => td.textContent.trim())),
  )
}

// Waits until the rows of the table in scope (a page or a locator) satisfy pred(rows); returns them.
export async function waitForRows(scope, pred, what) {
  const page = typeof scope.page === 'function' ? scope.page() : scope
  const deadline = Date.now() + waitMs
  let rows = []
  while (Date.now() < deadline) {
    rows = await tableRows(scope)
    if (pred(rows)) return rows
    await page.waitForTimeout(100)
  }
  throw new Error(`expected ${what}; rows: ${JSON.stringify(rows)}`)
}

// Waits until some row of the visible table satisfies pred(cells); returns that row.
export async function waitForRow(page, pred, what) {
  const deadline = Date.now() + waitMs
  let rows = []
  while (Date.now() < deadline) {
    rows = await tableRows(page)
    const hit = rows.find(pred)
    if (hit) return hit
    await page.waitForTimeout(100)
  }
  throw new Error(`expected a row ${what}; rows: ${JSON.stringify(rows)}`)
}

// Waits until no row of the visible table satisfies pred(cells).
export async function waitForNoRow(page, pred, what) {
  const deadline = Date.now() + waitMs
  let rows = []
  while (Date.now() < deadline) {
    rows = await tableRows(page)
    if (!rows.some(pred)) return
    await page.waitForTimeout(100)
  }
  throw new Error(`expected no row ${what}; rows: ${JSON.stringify(rows)}`)
}

// The row of the visible table holding `text` in a cell, as a locator (for its buttons).
export function rowWith(page, text) {
  return page.locator('.el-table__body-wrapper tr.el-table__row').filter({ has: page.locator('td', { hasText: text }) })
}
