// The system screens, one step each in one browser: the setting documents, the custom sets,
// the domain replacement and the play lines. The test then reads the database for the effects.
import { check, expectCrumbs, expectText, openSignedIn, rowWith, runCase, tableRows, ui, waitForNoRow, waitForRow } from '../lib/console.mjs'

// The form item labelled exactly `label` within scope (the label is looked up relative to the item).
const field = (scope, label) =>
  scope.locator('.el-form-item').filter({ has: (typeof scope.page === 'function' ? scope.page() : scope).locator('.el-form-item__label', { hasText: new RegExp(`^\\s*${label}\\s*$`) }) })

const tab = (page, label) => page.locator('.el-tabs__item', { hasText: label })
const pane = (page) => page.locator('.el-tab-pane:visible')
const checkbox = (scope, label) => scope.locator('.el-checkbox', { hasText: new RegExp(`^\\s*${label}\\s*$`) })
const isChecked = async (box) => (await box.getAttribute('class')).includes('is-checked')

const dialog = (page, title) => page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: title }) })

async function fillSet(d, title, status) {
  await d.getByPlaceholder('后台标题，最多 30 个字').fill(title)
  const images = d.getByPlaceholder('图片路径或地址')
  await images.nth(0).fill('uploads/misc/logo.png')
  await images.nth(1).fill('uploads/misc/icon.png')
  await field(d, '状态').locator('.el-radio', { hasText: status }).click()
  await d.locator('button', { hasText: '确定' }).click()
}

const domains = (d) => d.getByPlaceholder('域名，如 https://play.example.com')
const marks = (d) => d.getByPlaceholder('种源标识')

async function fillLine(d, name, pairs, remark) {
  await d.getByPlaceholder('最多 30 个字').fill(name)
  for (const [i, [domain, mark]] of pairs.entries()) {
    if (i >= (await domains(d).count())) await d.locator('button', { hasText: '添加域名' }).click()
    await domains(d).nth(i).fill(domain)
    await marks(d).nth(i).fill(mark)
  }
  await d.getByPlaceholder('最多 200 字').fill(remark)
  await d.locator('button', { hasText: '确定' }).click()
}

// An operator sets the image upload limits (meeting the form's own refusal of a negative size)
// and the video collection rules; both read back after a reload. The test then reads the stored
// documents.
async function settingDocuments(page) {
  await openSignedIn(page, '/system/settings?tab=image')
  const image = pane(page)
  const volume = field(image, '上传图片体积').locator('input')
  // The server's defaults until something is saved.
  await page.waitForFunction(() => document.querySelector('.el-tab-pane:not([style*="none"]) .el-input-number input')?.value === '10485760')
  check(await isChecked(checkbox(image, 'gif')), 'gif accepted by default')

  await volume.fill('-1')
  await ui.button(image, '保存').click()
  await expectText(field(image, '上传图片体积').locator('.el-form-item__error'), '上传图片体积不能小于0kb')

  await volume.fill('2048')
  await checkbox(image, 'bmp').click()
  await checkbox(image, 'gif').click()
  await ui.button(image, '保存').click()
  await expectText(ui.message(page).last(), '保存成功')

  await page.reload()
  await page.waitForFunction(() => document.querySelector('.el-tab-pane:not([style*="none"]) .el-input-number input')?.value === '2048')
  check(!(await isChecked(checkbox(pane(page), 'gif'))), 'gif no longer accepted after the reload')
  check(await isChecked(checkbox(pane(page), 'png')), 'png still accepted after the reload')

  // The video collection rules: the tab is kept in the address.
  await tab(page, '视频采集').click()
  await page.waitForURL((u) => u.searchParams.get('tab') === 'collect-video')
  const video = pane(page)
  await field(video, '入库重复规则').locator('.el-checkbox.is-checked').first().waitFor()
  await field(video, '随机热度').locator('.el-switch').click()
  await checkbox(field(video, '入库重复规则'), '年份').click()
  await field(video, '标题替换').locator('textarea').fill('旧片名:新片名')
  await ui.button(video, '保存').click()
  await expectText(ui.message(page).last(), '保存成功')

  await page.reload()
  const again = pane(page)
  await page.waitForFunction(() => [...document.querySelectorAll('textarea')].some((t) => t.value === '旧片名:新片名'))
  check(await isChecked(checkbox(field(again, '入库重复规则'), '年份')), 'the year rule kept after the reload')
  check((await field(again, '随机热度').locator('.el-switch.is-checked').count()) === 1, 'random popularity kept')
}

// An operator adds branding sets: the form's own rule first, then a second enabled set refused
// with the server's words (on add and on enabling from the list), the first one disabled so the
// second can be enabled, and the first deleted after confirming.
// The station check code: while none is set the screen says that the platform's calls are
// refused; once saved, that they must carry it, also after a reload. Typing is not saving.
async function baseSetting(page) {
  await openSignedIn(page, '/system/settings?tab=base')
  const state = pane(page).locator('[data-test=cms-code-state]')
  await expectText(state.locator('.el-alert__title'), '站长校验码未设置')
  await expectText(state.locator('.el-alert__description'), '在设置之前，平台的调用（获取访问令牌、应用安装包、自定义内容）一律被拒绝。')
  await field(pane(page), '站长校验码').locator('input').fill('station-42')
  await expectText(state.locator('.el-alert__title'), '站长校验码未设置')
  await ui.button(pane(page), '保存').click()
  await expectText(ui.message(page).last(), '保存成功')
  await expectText(state.locator('.el-alert__title'), '站长校验码已设置')
  await page.reload()
  await expectText(pane(page).locator('[data-test=cms-code-state] .el-alert__title'), '站长校验码已设置')
}

async function customSets(page) {
  await ui.menuItem(page, '自定义设置').click()
  await expectCrumbs(page, ['首页', '系统管理', '自定义设置'])
  await expectText(page.locator('.count'), '共 0 条')

  await ui.button(page, '新增自定义设置').click()
  const add = dialog(page, '新增自定义设置')
  await add.locator('button', { hasText: '确定' }).click()
  await expectText(field(add, '标题').locator('.el-form-item__error'), '请填写标题')
  await fillSet(add, '品牌甲', '启用')
  await expectText(ui.message(page).last(), '新增成功')
  await waitForRow(page, (c) => c[0] === '品牌甲' && c[4] === '启用', '品牌甲, enabled')

  // A second enabled set: refused as the server words it, and the dialog stays for a change.
  await ui.button(page, '新增自定义设置').click()
  const second = dialog(page, '新增自定义设置')
  await fillSet(second, '品牌乙', '启用')
  await expectText(ui.message(page).last(), '已存在启用的自定义配置')
  await field(second, '状态').locator('.el-radio', { hasText: '禁用' }).click()
  await second.locator('button', { hasText: '确定' }).click()
  await waitForRow(page, (c) => c[0] === '品牌乙' && c[4] === '禁用', '品牌乙, disabled')

  await rowWith(page, '品牌乙').locator('button', { hasText: '启用' }).click()
  await expectText(ui.message(page).last(), '已存在启用的自定义配置')
  await rowWith(page, '品牌甲').locator('button', { hasText: '禁用' }).click()
  await waitForRow(page, (c) => c[0] === '品牌甲' && c[4] === '禁用', '品牌甲, disabled')
  await rowWith(page, '品牌乙').locator('button', { hasText: '启用' }).click()
  await waitForRow(page, (c) => c[0] === '品牌乙' && c[4] === '启用', '品牌乙, enabled')
  // The enabled set brands the console.
  await page.waitForFunction(() => document.title === '自定义设置 · 品牌乙')
  check((await page.locator('link[rel=icon]').getAttribute('href')).endsWith('/uploads/misc/icon.png'), 'the set\'s icon is the browser icon')

  await rowWith(page, '品牌甲').locator('button', { hasText: '删除' }).click()
  await expectText(ui.dialog(page).locator('.el-message-box__message'), '确定删除自定义设置“品牌甲”吗？')
  await ui.dialog(page).locator('button', { hasText: '删除' }).click()
  await waitForNoRow(page, (c) => c[0] === '品牌甲', '品牌甲')
}

// An operator replaces the domain of the video covers: the confirmation names the kind, the
// texts and the count of rows the server found; cancelling changes nothing, confirming shows how
// many rows were rewritten. The test stored the rows and reads them afterwards.
async function domainReplace(page) {
  await ui.menuItem(page, '域名替换').click()
  await expectCrumbs(page, ['首页', '系统管理', '域名替换'])
  await ui.button(page, '替换').click()
  await expectText(field(page, '原域名').locator('.el-form-item__error'), '请输入原域名')

  await field(page, '替换内容').locator('.el-select').click()
  await page.locator('.el-select-dropdown__item:visible', { hasText: '视频封面' }).click()
  await ui.input(page, '要替换的原域名，如 http://old.example.com').fill('old.example.com')
  await ui.input(page, '替换后的新域名，如 https://new.example.com').fill('cdn.example.net')

  const confirm = ui.dialog(page)
  const wording =
    '将把 2 条记录（视频的横版与竖版封面）中的“old.example.com”替换为“cdn.example.net”，替换后无法自动恢复。确定替换吗？'
  await ui.button(page, '替换').click()
  await expectText(confirm.locator('.el-message-box__message'), wording)
  await confirm.locator('button', { hasText: '取消' }).click()
  await confirm.waitFor({ state: 'hidden' })
  check((await page.locator('[data-test=replace-result]').count()) === 0, 'no result after cancelling')

  await ui.button(page, '替换').click()
  await expectText(confirm.locator('.el-message-box__message'), wording)
  await confirm.locator('button', { hasText: '替换' }).click()
  await expectText(page.locator('[data-test=replace-result] .el-alert__title'), '替换完成：共处理 2 条记录')
}

// An operator keeps play lines: adds two (and meets the server's refusal of a repeated seed
// mark), changes the first (a pair added, one removed, a new remark), deletes the second after
// confirming, and adds another, which takes the freed number. The test reads the rows.
async function playLines(page) {
  await ui.menuItem(page, '播放线路').click()
  await expectCrumbs(page, ['首页', '系统管理', '播放线路'])
  await expectText(page.locator('.count'), '共 0 条')

  await ui.button(page, '新增播放线路').click()
  await fillLine(dialog(page, '新增播放线路'), '线路一', [['https://a1.example.com', 's1'], ['https://a2.example.com', 's2']], '主线路')
  await expectText(ui.message(page).last(), '新增成功')
  await waitForRow(page, (c) => c[0] === '1' && c[1] === '线路一' && c[2] === 'https://a1.example.com（s1）；https://a2.example.com（s2）' && c[3] === '启用', '线路一 as number 1')

  // A repeated seed mark: the server's words, the dialog stays.
  await ui.button(page, '新增播放线路').click()
  const dup = dialog(page, '新增播放线路')
  await fillLine(dup, '线路二', [['https://b1.example.com', 'x'], ['https://b2.example.com', 'x']], '')
  await expectText(ui.message(page).last(), '同一线路下，种源服务器标识不可重复')
  await marks(dup).nth(1).fill('y')
  await dup.locator('button', { hasText: '确定' }).click()
  await waitForRow(page, (c) => c[0] === '2' && c[1] === '线路二', '线路二 as number 2')

  // Change the first line: drop its second pair, add a third.
  await rowWith(page, '线路一').locator('button', { hasText: '编辑' }).click()
  const edit = dialog(page, '编辑播放线路')
  await domains(edit).nth(1).waitFor()
  await edit.locator('.pair').nth(1).locator('button').click()
  await edit.locator('button', { hasText: '添加域名' }).click()
  await domains(edit).nth(1).fill('https://a3.example.com')
  await marks(edit).nth(1).fill('s3')
  await edit.getByPlaceholder('最多 200 字').fill('主线路（新）')
  await edit.locator('button', { hasText: '确定' }).click()
  await waitForRow(page, (c) => c[1] === '线路一' && c[2] === 'https://a1.example.com（s1）；https://a3.example.com（s3）' && c[4] === '主线路（新）', '线路一 changed')

  await rowWith(page, '线路二').locator('button', { hasText: '删除' }).click()
  await expectText(ui.dialog(page).locator('.el-message-box__message'), '确定删除播放线路“线路二”吗？')
  await ui.dialog(page).locator('button', { hasText: '删除' }).click()
  await waitForNoRow(page, (c) => c[1] === '线路二', '线路二')

  await ui.button(page, '新增播放线路').click()
  await fillLine(dialog(page, '新增播放线路'), '线路三', [['https://c1.example.com', 'c']], '')
  await waitForRow(page, (c) => c[0] === '2' && c[1] === '线路三', '线路三 takes number 2')
  const rows = await tableRows(page)
  check(rows.map((c) => c[1]).join(',') === '线路一,线路三', `lines shown by number, saw ${JSON.stringify(rows)}`)
}

await runCase('system_screens', async (page) => {
  await settingDocuments(page)
  await baseSetting(page)
  await customSets(page)
  await domainReplace(page)
  await playLines(page)
})
