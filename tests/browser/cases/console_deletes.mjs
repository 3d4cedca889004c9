// Deletes as the server will take them. On a server without a platform link the deletes that the
// platform must confirm (a site, a template, an advertising library) each say so and lead to the
// base settings, which show the link's state; an enabled site is not offered for deletion, since
// the server deletes only disabled ones; a category with sub-categories goes with them as its
// question says; a category holding a video is refused in the server's words.
import { baseURL, check, expectText, keepSite, openSignedIn, rowWith, runCase, ui, waitForRow } from '../lib/console.mjs'

const box = (page) => page.locator('.el-message-box')
// The newest box's button: an older one may still be fading out.
const boxButton = (page, text) => box(page).locator('button', { hasText: text }).last()

await runCase('console_deletes', async (page) => {
  const sent = []
  page.on('request', (r) => {
    const p = new URL(r.url()).pathname
    if (/\/(del|delete)$/.test(p)) sent.push(p)
  })

  const platformDeletes = [
    { path: '/site', name: '空站点', noun: '站点', route: '/v1/site/del' },
    { path: '/advertising/library', name: '默认广告库', noun: '广告库', route: '/v1/advertising/library/delete' },
    { path: '/template', name: '草稿模板', noun: '模板', route: '/v1/template/delete' },
  ]
  for (const d of platformDeletes) {
    await openSignedIn(page, d.path)
    await waitForRow(page, (c) => c.includes(d.name), d.name)
    await rowWith(page, d.name).locator('button', { hasText: '删除' }).click()
    await box(page).locator('.el-message-box__message', { hasText: '须经平台确认' }).waitFor()
    await boxButton(page, '删除').click()
    // The reason, in a box that stays, not the bare "系统内部错误" of the reply.
    // (The question's box may still be fading out beside it.)
    const reason = box(page).locator('.el-message-box__message').filter({ hasText: '与平台的连接尚未建立' })
    await reason.waitFor()
    const text = (await reason.textContent()) ?? ''
    check(text.includes(`删除${d.noun}须经平台确认`) && text.includes('系统设置 › 基础设置'), `${d.noun}: the reason names the rule and the screen, saw "${text}"`)
    check(sent.filter((p) => p === d.route).length === 1, `${d.noun}: one delete sent, sent ${JSON.stringify(sent)}`)
    await boxButton(page, '前往基础设置').click()
    await page.waitForURL((u) => u.pathname === '/mgr/system/settings' && u.searchParams.get('tab') === 'base')
    await expectText(page.locator('[data-test=platform-link-state] .el-alert__title'), '尚未与平台建立连接')
  }

  // An enabled site: the server would refuse it whatever the platform says, so nothing is sent.
  await openSignedIn(page, '/site')
  await waitForRow(page, (c) => c.includes('主站'), '主站')
  sent.length = 0
  await rowWith(page, '主站').locator('button', { hasText: '删除' }).click()
  await box(page).locator('.el-message-box__message', { hasText: '站点“主站”正在启用，只有禁用的站点才能删除' }).waitFor()
  await boxButton(page, '知道了').click()
  check(sent.length === 0, `no delete sent for an enabled site, sent ${JSON.stringify(sent)}`)

  // Categories of the disabled site.
  await keepSite(page, 11)
  await openSignedIn(page, '/video/categ')
  const node = (name) => page.locator(`[data-test="node-${name}"]`)
  await node('动作片').waitFor()
  await node('电影').locator('button', { hasText: '删除' }).click()
  await box(page).locator('.el-message-box__message', { hasText: '确定删除分类“电影”及其 2 个子分类（动作片、喜剧片）吗？' }).waitFor()
  await boxButton(page, '删除').click()
  await expectText(ui.message(page).last(), '删除成功')
  await node('电影').waitFor({ state: 'detached' })
  check((await node('动作片').count()) === 0, 'the sub-categories went with the category')

  await node('纪录片').locator('button', { hasText: '删除' }).click()
  await box(page).locator('.el-message-box__message', { hasText: '下面还有内容时，服务器会拒绝删除' }).waitFor()
  await boxButton(page, '删除').click()
  await expectText(ui.message(page).last(), '删除失败，分类下存在影片时不允许删除')
  await node('纪录片').waitFor()
})
