// A viewer's second visit of the H5 home, in a new tab of the same profile: every request to the
// server outside the API is answered from the browser's cache or by a 304 (the raw status on the
// wire, not the one the cache hands the page), so only the API's replies travel again.
import { baseURL, check, runCase } from '../lib/console.mjs'

const home = `${baseURL}/h5/?template=${process.env.LR_H5_TEMPLATE}`

// Loads the home in a new tab until its card's cover has loaded and the network is quiet; returns
// each request to the server with how it was answered.
async function visit(context) {
  const page = await context.newPage()
  const cdp = await context.newCDPSession(page)
  await cdp.send('Network.enable')
  const seen = new Map()
  const of = (id) => seen.get(id) ?? seen.set(id, {}).get(id)
  cdp.on('Network.requestWillBeSent', (e) => (of(e.requestId).url = e.request.url))
  cdp.on('Network.requestServedFromCache', (e) => (of(e.requestId).cached = true))
  cdp.on('Network.responseReceived', (e) => {
    if (e.response.fromDiskCache || e.response.fromServiceWorker) of(e.requestId).cached = true
  })
  // What the server itself answered; absent when nothing went over the wire.
  cdp.on('Network.responseReceivedExtraInfo', (e) => (of(e.requestId).wire = e.statusCode))
  cdp.on('Network.loadingFinished', (e) => (of(e.requestId).bytes = e.encodedDataLength))
  await page.goto(home)
  await page.locator('[data-test=video-card]', { hasText: '星际远航' }).first().waitFor()
  await page.waitForFunction(() => [...document.querySelectorAll('img')].some(
    (i) => i.src.includes('/upload/images/') && i.complete && i.naturalWidth > 0))
  await page.waitForLoadState('networkidle')
  await page.close()
  return [...seen.values()].filter((r) => r.url?.startsWith(baseURL))
}

await runCase('h5_repeat_visit', async (page) => {
  const context = page.context()
  const first = await visit(context)
  check(first.some((r) => r.url.includes('/upload/images/')), 'the first visit loads the uploaded cover')
  const repeat = await visit(context)
  const api = repeat.filter((r) => new URL(r.url).pathname.startsWith('/v1/'))
  const travelled = repeat.filter((r) => !api.includes(r) && !r.cached && r.wire !== 304)
  check(travelled.length === 0,
    `only API replies travel on the repeat visit, saw ${JSON.stringify(travelled.map((r) => [r.url, r.wire, r.bytes]))}`)
  check(api.length > 0, 'the repeat visit asks the API')
  console.log(`repeat visit: ${repeat.length - api.length} files from the cache or a 304, ${api.length} API replies`)
})
