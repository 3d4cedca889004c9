// An operator backs up the tag table, the tags are then deleted through the API, and he restores
// the backup after a confirmation that names what it overwrites.
import { baseURL, check, expectText, openSignedIn, operatorToken, ui, waitForRows } from '../../lib/console.mjs'

async function api(path, body) {
  const res = await fetch(baseURL + path, {
    method: 'POST',
    headers: { Authorization: `Bearer ${operatorToken()}`, 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  })
  check(res.status === 200, `${path} answered ${res.status}: ${await res.text()}`)
}

export async function backupSteps(page) {
  await openSignedIn(page, '/backups')
  const tables = page.locator('.el-tab-pane').nth(0)
  // Each table by what it holds first, its name beside it.
  await waitForRows(tables, (r) => r.some((c) => c[1] === '标签表' && c[2] === 't_tag' && c[3] === '2' && c[4] === '—'), 'the tag table, never backed up')
  await tables.locator('tr.el-table__row').filter({ has: page.locator('td', { hasText: /^t_tag$/ }) }).locator('.el-checkbox').click()
  await ui.input(page, '备份名称').fill('标签备份')
  await ui.button(page, '备份选中的表（1）').click()
  await expectText(ui.message(page).last(), '备份完成')
  const catalogue = page.locator('.el-tab-pane').nth(1)
  await waitForRows(catalogue, (r) => r.length === 1 && r[0][1] === '标签备份' && r[0][2] === '1' && r[0][5] === '—', 'the new backup')

  await api('/v1/tag/del', { tag_id: ['7700001', '7700002'] })

  await catalogue.locator('tr.el-table__row', { hasText: '标签备份' }).locator('button', { hasText: '还原' }).click()
  const box = ui.dialog(page)
  const text = ((await box.locator('.el-message-box__message').textContent()) ?? '').trim()
  check(text.includes('“标签备份”') && text.includes('1 张表') && text.includes('覆盖'), `the confirmation names what is overwritten: ${text}`)
  await box.locator('button', { hasText: '覆盖并还原' }).click()
  await expectText(ui.message(page).last(), '还原完成')
  await waitForRows(catalogue, (r) => r.length === 1 && r[0][5] !== '—', 'the backup marked as restored')

  // One choice backs up every table, on every page of the list.
  await page.locator('.el-tabs__item', { hasText: '数据表' }).click()
  await ui.input(page, '备份名称').fill('全部备份')
  const all = page.locator('[data-test=backup-all]')
  const count = Number(((await all.textContent()) ?? '').match(/（(\d+)）/)?.[1] ?? 0)
  check(count > 30, `every table offered: ${await all.textContent()}`)
  await all.click()
  await expectText(ui.message(page).last(), '备份完成')
  await waitForRows(catalogue, (r) => r.some((c) => c[1] === '全部备份' && c[2] === String(count)), 'the backup of every table')
}
