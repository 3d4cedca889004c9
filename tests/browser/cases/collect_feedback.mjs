// An operator runs a task by hand and reads its last run in the list, then again after a reload;
// the task form says why the priced modes a hand harvest offers are not offered for a task. The
// test made the source against the seed site and a disabled task "夜间更新" of it.
import { check, openSignedIn, runCase, ui } from '../lib/console.mjs'

const dialog = (page, title) => page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: title }) })

// The text of the task's last-run cell, asked of the list until pred holds or 60 s pass.
async function lastRunOf(page, pred) {
  const cell = page.locator('.el-card').first().locator('tr.el-table__row', { hasText: '夜间更新' }).locator('[data-test=last-run]')
  const deadline = Date.now() + 60_000
  let seen = ''
  while (Date.now() < deadline) {
    seen = ((await cell.textContent()) ?? '').trim()
    if (pred(seen)) return seen
    const listed = page.waitForResponse((r) => r.url().includes('/v1/collect/task/list'))
    await page.waitForTimeout(500)
    await ui.button(page, '搜索').click()
    await listed
  }
  throw new Error(`the last run of the task, saw "${seen}"`)
}

await runCase('collect_feedback', async (page) => {
  await openSignedIn(page, '/collect/tasks')
  await lastRunOf(page, (t) => t === '—')

  // The form: the reason for the closed price modes stands beside them.
  await ui.button(page, '新增任务').click()
  const d = dialog(page, '新增采集任务')
  const price = d.locator('.el-form-item', { has: page.locator('.el-form-item__label', { hasText: '价格设置' }) })
  await price.locator('[data-test=price-closed-why]').waitFor()
  const why = ((await price.locator('[data-test=price-closed-why]').textContent()) ?? '').trim()
  check(why.includes('固定价格、随机价格只在采集源处手动采集时可选'), `the reason beside the closed modes: "${why}"`)
  await d.locator('.el-dialog__footer button', { hasText: '取消' }).click()
  await d.waitFor({ state: 'hidden' })

  const row = page.locator('.el-card').first().locator('tr.el-table__row', { hasText: '夜间更新' })
  await row.locator('button', { hasText: '立即执行' }).click()
  await ui.dialog(page).locator('button', { hasText: /确定|OK/ }).click()
  const day = new Date()
  const p2 = (n) => String(n).padStart(2, '0')
  const today = `${day.getFullYear()}-${p2(day.getMonth() + 1)}-${p2(day.getDate())}`
  const shown = await lastRunOf(page, (t) => t.startsWith(today))

  await page.reload()
  await page.locator('[data-test=account]').waitFor()
  const again = await lastRunOf(page, (t) => t !== '' && t !== '—')
  check(again.startsWith(today) && again >= shown.slice(0, 10), `the last run after a reload: "${again}" (before "${shown}")`)
})
