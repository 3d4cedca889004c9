// An operator reads the login records the test stored: newest first, in local time, filtered
// by account and by days.
import { check, expectText, openSignedIn, runCase, tableRows, ui, waitForRow } from '../lib/console.mjs'

const local = (s) => {
  const d = new Date(s * 1000)
  const p = (n) => String(n).padStart(2, '0')
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())} ${p(d.getHours())}:${p(d.getMinutes())}:${p(d.getSeconds())}`
}

await runCase('login_records', async (page) => {
  const [older, newer, other] = JSON.parse(process.env.LR_RECORDS)
  await openSignedIn(page, '/admin/login-records')
  await waitForRow(page, (c) => c[0] === 'admin' && c[1] === local(newer.time), 'the newer record')
  const rows = await tableRows(page)
  check(rows.length === 3, `three records, saw ${JSON.stringify(rows)}`)
  check(rows[0][1] === local(newer.time) && rows[1][1] === local(other.time) && rows[2][1] === local(older.time), `newest first: ${JSON.stringify(rows)}`)
  check(JSON.stringify(rows[0].slice(2)) === JSON.stringify([newer.ip, newer.addr, newer.os, newer.browser]), `the record's cells: ${JSON.stringify(rows[0])}`)
  await expectText(page.locator('.el-pagination__total'), '共 3 条')

  // One account.
  await ui.field(page, '账号').locator('.el-select').click()
  await page.locator('.el-select-dropdown__item', { hasText: 'ops_read' }).click()
  await page.locator('button', { hasText: '搜索' }).click()
  await expectText(page.locator('.el-pagination__total'), '共 1 条')
  check((await tableRows(page))[0][0] === 'ops_read', 'only ops_read')

  // Back to all, then only the older record's day.
  await page.locator('button', { hasText: '重置' }).click()
  await expectText(page.locator('.el-pagination__total'), '共 3 条')
  const day = local(older.time).slice(0, 10)
  await page.getByPlaceholder('开始日期').fill(day)
  await page.getByPlaceholder('结束日期').fill(day)
  await page.getByPlaceholder('结束日期').press('Enter')
  await page.locator('button', { hasText: '搜索' }).click()
  await expectText(page.locator('.el-pagination__total'), '共 1 条')
  check((await tableRows(page))[0][1] === local(older.time), 'only the older day')
})
