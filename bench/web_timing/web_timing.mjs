// What a viewer on a slow phone line waits for: the H5 home's first video card and the console
// sign-in page's first paint, each for a first visit (a new browser profile) and a repeat visit
// (a new tab of the same profile, its cache kept), under Chromium's "Slow 4G" network emulation.
// Then an operator's first visit of the console's video list: from the click on its menu item
// to the first row of the table, with the scripts that click fetched.
// Runs against a server that is up, over a seeded catalogue with a published template whose
// home has no design of its own (the H5 site then shows its default home).
//
//   node bench/web_timing/web_timing.mjs BASE_URL [TEMPLATE_ID]
//
// Environment: LR_WEB_DIR (the npm workspace holding playwright-core; default web/ beside this
// folder), LR_CHROMIUM (default /usr/bin/chromium). The video list line needs an operator: its
// token in LR_TOKEN, or LR_MAIN_DB (the server's SQLite main database) and LR_JWT_KEY (its
// configuration's jwt_key), with which the script stores a token for "admin" as sign-in would.
import { createHash, createHmac } from 'node:crypto'
import { execFileSync } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { createRequire } from 'node:module'
import { cpus, loadavg, tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'

const [base, template = '1'] = process.argv.slice(2)
if (!base) {
  console.error('usage: web_timing.mjs BASE_URL [TEMPLATE_ID]')
  process.exit(2)
}
const webDir = process.env.LR_WEB_DIR || join(dirname(fileURLToPath(import.meta.url)), '../../web')
const { chromium } = createRequire(join(webDir, 'package.json'))('playwright-core')

// "Slow 4G": 150 ms of latency, 1.6 Mbit/s down and 750 kbit/s up, in bytes per second.
const slow4g = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 }
const limitMs = 120_000

// Loads url in a new tab of context under the emulation; mark(page) resolves to the moment that
// counts, in ms since the navigation began. Also counts what the visit moved over the line: the
// bytes of every request that went out (a "data:" address, a font inlined in a style sheet, moves
// nothing), those of the API's replies among them, and the server's files outside the API that
// came again with a body (neither from the cache nor a 304).
async function visit(context, url, mark) {
  const page = await context.newPage()
  const cdp = await context.newCDPSession(page)
  await cdp.send('Network.enable')
  await cdp.send('Network.emulateNetworkConditions', slow4g)
  let bytes = 0
  let api = 0
  const again = []
  const requests = new Set()
  const cached = new Set()
  const addresses = new Map()
  const wire = new Map()
  cdp.on('Network.requestWillBeSent', (e) => {
    requests.add(e.requestId)
    addresses.set(e.requestId, e.request.url)
  })
  cdp.on('Network.requestServedFromCache', (e) => cached.add(e.requestId))
  cdp.on('Network.responseReceived', (e) => {
    if (e.response.fromDiskCache) cached.add(e.requestId)
  })
  cdp.on('Network.responseReceivedExtraInfo', (e) => wire.set(e.requestId, e.statusCode))
  cdp.on('Network.loadingFinished', (e) => {
    const address = addresses.get(e.requestId) ?? ''
    if (address.startsWith('data:')) return
    bytes += e.encodedDataLength
    if (!address.startsWith(base)) return
    if (new URL(address).pathname.startsWith('/v1/')) api += e.encodedDataLength
    else if (!cached.has(e.requestId) && wire.get(e.requestId) !== 304) {
      again.push(`${address.slice(base.length)} (${e.encodedDataLength} B)`)
    }
  })
  await page.goto(url, { waitUntil: 'commit', timeout: limitMs })
  const ms = await mark(page)
  // What the page still loads goes into the cache before the next visit.
  await page.waitForLoadState('networkidle', { timeout: limitMs }).catch(() => {})
  await page.close()
  return { ms, bytes, api, again, requests: requests.size, cached: cached.size }
}

const launch = (profile, viewport) => chromium.launchPersistentContext(profile, {
  executablePath: process.env.LR_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  locale: 'zh-CN',
  viewport,
})

// A first and a repeat visit in one fresh profile.
async function twice(url, mark) {
  const profile = mkdtempSync(join(tmpdir(), 'lr-web-timing-'))
  const context = await launch(profile, { width: 390, height: 844 })
  try {
    // The first card's moment, taken inside the page as it appears.
    await context.addInitScript(() => {
      const seen = () => {
        if (window.__lrFirstCard === undefined && document.querySelector('[data-test=video-card]')) {
          window.__lrFirstCard = performance.now()
        }
      }
      new MutationObserver(seen).observe(document, { childList: true, subtree: true })
    })
    const first = await visit(context, url, mark)
    const repeat = await visit(context, url, mark)
    return [first, repeat]
  } finally {
    await context.close()
    rmSync(profile, { recursive: true, force: true })
  }
}

const firstCard = async (page) => {
  const h = await page.waitForFunction(() => window.__lrFirstCard, null, { timeout: limitMs, polling: 50 })
  return h.jsonValue()
}
const firstPaint = async (page) => {
  await page.locator('img[alt=验证码]').waitFor({ timeout: limitMs })
  const h = await page.waitForFunction(
    () => performance.getEntriesByName('first-contentful-paint')[0]?.startTime, null,
    { timeout: limitMs, polling: 50 })
  return h.jsonValue()
}

// An HS256 token for the super admin, stored (its SHA-256 digest) as sign-in stores it.
function mintToken(db, key) {
  const sql = (q) => execFileSync('sqlite3', [db, q], { encoding: 'utf8' }).trim()
  const id = sql("SELECT f_id FROM t_admin WHERE f_username = 'admin' AND f_deleted_at = 0 ORDER BY f_id LIMIT 1")
  if (!id) throw new Error(`no account admin in ${db}`)
  const now = Math.floor(Date.now() / 1000)
  const part = (o) => Buffer.from(JSON.stringify(o)).toString('base64url')
  const body = `${part({ alg: 'HS256', typ: 'JWT' })}.${part({ exp: now + 3600, jti: id })}`
  const token = `${body}.${createHmac('sha256', key).update(body).digest('base64url')}`
  const digest = createHash('sha256').update(token).digest('hex')
  sql(`INSERT OR IGNORE INTO t_token (f_token, f_admin_id, f_created_at) VALUES ('${digest}', ${id}, ${now})`)
  return { token, id }
}

function operator() {
  if (process.env.LR_TOKEN) return { token: process.env.LR_TOKEN, id: process.env.LR_ADMIN_ID || '1' }
  if (process.env.LR_MAIN_DB && process.env.LR_JWT_KEY) return mintToken(process.env.LR_MAIN_DB, process.env.LR_JWT_KEY)
  return null
}

// A signed-in operator's first visit: the home screen loads, then the click on 视频列表 counts
// until the table's first row shows; the scripts fetched after the click are counted too.
async function videoListFirstRows({ token, id }) {
  const profile = mkdtempSync(join(tmpdir(), 'lr-web-timing-'))
  const context = await launch(profile, { width: 1366, height: 768 })
  try {
    await context.addInitScript(([t, a]) => {
      localStorage.setItem('lumenreel.mgr.token', t)
      localStorage.setItem('lumenreel.mgr.account', JSON.stringify({ admin_id: a, user_name: 'admin', role: '超级管理员' }))
    }, [token, String(id)])
    const page = await context.newPage()
    const cdp = await context.newCDPSession(page)
    await cdp.send('Network.enable')
    await cdp.send('Network.emulateNetworkConditions', slow4g)
    let counting = false
    let bytes = 0
    let scripts = 0
    const requests = new Set()
    cdp.on('Network.requestWillBeSent', (e) => {
      if (!counting) return
      requests.add(e.requestId)
      if (e.type === 'Script' || /\.js(\?|$)/.test(e.request.url)) scripts++
    })
    cdp.on('Network.loadingFinished', (e) => { if (requests.has(e.requestId)) bytes += e.encodedDataLength })
    await page.goto(`${base}/mgr/home`, { waitUntil: 'commit', timeout: limitMs })
    await page.locator('[data-test=account]').waitFor({ timeout: limitMs })
    await page.waitForLoadState('networkidle', { timeout: limitMs }).catch(() => {})
    await page.locator('.el-sub-menu__title', { hasText: '视频管理' }).click()
    const item = page.locator('.el-menu-item', { hasText: '视频列表' })
    await item.waitFor({ timeout: limitMs })
    counting = true
    const clicked = await page.evaluate(() => performance.now())
    await item.click()
    await page.locator('.el-table__body tr').first().waitFor({ timeout: limitMs })
    const shown = await page.evaluate(() => performance.now())
    return { ms: shown - clicked, bytes, scripts, requests: requests.size }
  } finally {
    await context.close()
    rmSync(profile, { recursive: true, force: true })
  }
}

const rows = [
  ['H5 home, first video card', await twice(`${base}/h5/?template=${template}`, firstCard)],
  ['console sign-in, first paint', await twice(`${base}/mgr/`, firstPaint)],
]
const who = operator()
const list = who && (await videoListFirstRows(who))
console.log('web timing under Slow 4G (150 ms, 1.6 Mbit/s down, 750 kbit/s up), Chromium; ' +
  `load average ${loadavg().map((l) => l.toFixed(1)).join(' ')} on ${cpus().length} processors`)
console.log(`${'page'.padEnd(30)} ${'first s'.padStart(8)} ${'repeat s'.padStart(9)} ${'first kB'.padStart(9)} ${'repeat kB'.padStart(10)} ${'of it API'.padStart(10)} ${'cached'.padStart(8)}`)
for (const [name, [a, b]] of rows) {
  console.log(`${name.padEnd(30)} ${(a.ms / 1000).toFixed(2).padStart(8)} ${(b.ms / 1000).toFixed(2).padStart(9)} ` +
    `${Math.round(a.bytes / 1000).toString().padStart(9)} ${Math.round(b.bytes / 1000).toString().padStart(10)} ` +
    `${Math.round(b.api / 1000).toString().padStart(10)} ${`${b.cached}/${b.requests}`.padStart(8)}`)
  // On a repeat visit only the API should travel: name any of the server's files that came again.
  if (b.again.length) console.log(`  came again on the repeat visit: ${b.again.join(', ')}`)
}
if (list) {
  console.log(`${'console video list, first rows'.padEnd(30)} ${(list.ms / 1000).toFixed(2).padStart(8)} ${'-'.padStart(9)} ` +
    `${Math.round(list.bytes / 1000).toString().padStart(9)} ${'-'.padStart(10)}   ${list.scripts} scripts of ${list.requests} requests after the click`)
} else {
  console.log('console video list: left out (no LR_TOKEN, nor LR_MAIN_DB and LR_JWT_KEY)')
}
