// What a viewer on a slow phone line waits for: the H5 home's first video card and the console
// sign-in page's first paint, each for a first visit (a new browser profile) and a repeat visit
// (a new tab of the same profile, its cache kept), under Chromium's "Slow 4G" network emulation.
// Runs against a server that is up, over a seeded catalogue with a published template whose
// home has no design of its own (the H5 site then shows its default home).
//
//   node bench/web_timing/web_timing.mjs BASE_URL [TEMPLATE_ID]
//
// Environment: LR_WEB_DIR (the npm workspace holding playwright-core; default web/ beside this
// folder), LR_CHROMIUM (default /usr/bin/chromium).
import { mkdtempSync, rmSync } from 'node:fs'
import { createRequire } from 'node:module'
import { tmpdir } from 'node:os'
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
// counts, in ms since the navigation began. Also counts what the visit moved over the line.
async function visit(context, url, mark) {
  const page = await context.newPage()
  const cdp = await context.newCDPSession(page)
  await cdp.send('Network.enable')
  await cdp.send('Network.emulateNetworkConditions', slow4g)
  let bytes = 0
  const requests = new Set()
  const cached = new Set()
  cdp.on('Network.requestWillBeSent', (e) => requests.add(e.requestId))
  cdp.on('Network.requestServedFromCache', (e) => cached.add(e.requestId))
  cdp.on('Network.responseReceived', (e) => {
    if (e.response.fromDiskCache) cached.add(e.requestId)
  })
  cdp.on('Network.loadingFinished', (e) => (bytes += e.encodedDataLength))
  await page.goto(url, { waitUntil: 'commit', timeout: limitMs })
  const ms = await mark(page)
  // What the page still loads goes into the cache before the next visit.
  await page.waitForLoadState('networkidle', { timeout: limitMs }).catch(() => {})
  await page.close()
  return { ms, bytes, requests: requests.size, cached: cached.size }
}

// A first and a repeat visit in one fresh profile.
async function twice(url, mark) {
  const profile = mkdtempSync(join(tmpdir(), 'lr-web-timing-'))
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.LR_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    locale: 'zh-CN',
    viewport: { width: 390, height: 844 },
  })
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

const rows = [
  ['H5 home, first video card', await twice(`${base}/h5/?template=${template}`, firstCard)],
  ['console sign-in, first paint', await twice(`${base}/mgr/`, firstPaint)],
]
console.log('web timing under Slow 4G (150 ms, 1.6 Mbit/s down, 750 kbit/s up), Chromium')
console.log(`${'page'.padEnd(30)} ${'first s'.padStart(8)} ${'repeat s'.padStart(9)} ${'first kB'.padStart(9)} ${'repeat kB'.padStart(10)} ${'cached'.padStart(8)}`)
for (const [name, [a, b]] of rows) {
  console.log(`${name.padEnd(30)} ${(a.ms / 1000).toFixed(2).padStart(8)} ${(b.ms / 1000).toFixed(2).padStart(9)} ` +
    `${Math.round(a.bytes / 1000).toString().padStart(9)} ${Math.round(b.bytes / 1000).toString().padStart(10)} ` +
    `${`${b.cached}/${b.requests}`.padStart(8)}`)
}
