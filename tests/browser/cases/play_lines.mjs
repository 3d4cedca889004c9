// An operator keeps play lines: adds two (and meets the server's refusal of a repeated seed
// mark), changes the first (a pair added, one removed, a new remark), deletes the second after
// confirming, and adds another, which takes the freed number. The test reads the rows.
import { expectText, openSignedIn, rowWith, runCase, ui, waitForNoRow, waitForRow, tableRows, check } from '../lib/console.mjs'

const dialog = (page, title) => page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: title }) })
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

await runCase('play_lines', async (page) => {
  await openSignedIn(page, '/system/play-lines')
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
})
