// A changed form asks before a reload or the browser's Back takes it away, the same question that
// Esc asks: the half-filled 新增视频 keeps its work on 继续编辑 and leaves on 放弃修改; an
// untouched one lets Back go at once; a changed setting form asks too.
import { check, expectCrumbs, openSignedIn, pathOf, runCase, ui, waitForPath } from '../lib/console.mjs'

const dialog = (page, title) => page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: title }) })
const field = (scope, label) => scope.locator('.el-form-item:visible').filter({ has: scope.page().locator('.el-form-item__label', { hasText: new RegExp(`^\\s*${label}\\s*$`) }) })
const box = (page) => page.locator('.el-message-box')
const question = (page) => box(page).locator('.el-message-box__message', { hasText: '表单有未保存的修改' })

async function answer(page, button) {
  await question(page).waitFor()
  await box(page).locator('button', { hasText: button }).click()
  await box(page).waitFor({ state: 'detached' })
}

// Reloads and expects the browser's own leave question, which the case turns down.
async function reloadTurnedDown(page) {
  const asked = page.waitForEvent('dialog')
  const reload = page.reload().catch(() => {})
  const d = await asked
  check(d.type() === 'beforeunload', `the reload asks first, got a ${d.type()} dialog`)
  await d.dismiss()
  await Promise.race([reload, new Promise((r) => setTimeout(r, 500))])
}

await runCase('console_keeps_work', async (page) => {
  await openSignedIn(page, '/home')
  // Into the video list through the menu, so Back has a screen of the console to go to.
  await ui.menuGroup(page, '视频管理').click()
  await ui.menuItem(page, '视频列表').click()
  await expectCrumbs(page, ['首页', '视频管理', '视频列表'])

  // Untouched, Back leaves without a question.
  await ui.button(page, '新增视频').click()
  await dialog(page, '新增视频').locator('.el-form-item').first().waitFor()
  await page.goBack()
  await waitForPath(page, '/mgr/home')
  check((await box(page).count()) === 0, 'no question for an untouched form')
  await page.goForward()
  await waitForPath(page, '/mgr/video/list')

  await ui.button(page, '新增视频').click()
  const video = dialog(page, '新增视频')
  const name = field(video, '片名').locator('input')
  await name.fill('远山')

  // Back asks; 继续编辑 keeps the screen, the form and what was typed.
  await page.goBack()
  await answer(page, '继续编辑')
  await waitForPath(page, '/mgr/video/list')
  check(await video.isVisible(), 'the form is still open after Back')
  check((await name.inputValue()) === '远山', 'the name is kept after Back')

  // A reload asks the browser's question; turned down, the work is still there.
  await reloadTurnedDown(page)
  check(pathOf(page) === '/mgr/video/list' && (await name.inputValue()) === '远山', 'the name is kept after a turned-down reload')

  // 放弃修改 on Back goes to the screen before.
  await page.goBack()
  await answer(page, '放弃修改')
  await waitForPath(page, '/mgr/home')

  // A setting form changed and not saved: a reload or a menu entry asks, a saved one does not.
  await ui.menuGroup(page, '系统管理').click()
  await ui.menuItem(page, '系统设置').click()
  await page.locator('.el-tabs__item', { hasText: '图片上传' }).click()
  const volume = page.locator('.el-tab-pane:visible .el-input-number input')
  await page.waitForFunction(() => document.querySelector('.el-tab-pane:not([style*="none"]) .el-input-number input')?.value === '10485760')
  await volume.fill('2048')
  await volume.press('Tab')
  await reloadTurnedDown(page)
  await ui.menuItem(page, '首页').click()
  await answer(page, '继续编辑')
  check((await volume.inputValue()) === '2048', 'the setting is kept')
  await page.locator('.el-tab-pane:visible button', { hasText: '保存' }).click()
  await ui.message(page).filter({ hasText: '保存成功' }).first().waitFor()
  await ui.menuItem(page, '首页').click()
  await waitForPath(page, '/mgr/home')
  check((await box(page).count()) === 0, 'no question once saved')
})
