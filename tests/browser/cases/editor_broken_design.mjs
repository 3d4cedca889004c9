// A template whose data does not follow the design schema opens with its faults and its stored
// text shown, nothing editable, until the operator chooses to start over from a blank design;
// nothing reaches the server unless it is saved.
//   LR_BROKEN_DATA  the template's data
import { baseURL, check, expectText, operatorToken, runCase, ui } from '../lib/console.mjs'

const data = process.env.LR_BROKEN_DATA

await runCase('editor_broken_design', async (page) => {
  const res = await fetch(baseURL + '/v1/template/create', {
    method: 'POST',
    headers: { Authorization: `Bearer ${operatorToken()}`, 'Content-Type': 'application/json' },
    body: JSON.stringify({ name: '旧版模板', styleName: 'legacy', data }),
  })
  const { id } = await res.json()
  check(res.ok && id, 'the template made')

  await page.goto(baseURL + '/web/')
  await page.evaluate((token) => localStorage.setItem('lumenreel.mgr.token', token), operatorToken())
  await page.goto(baseURL + '/web/?id=' + id)
  const broken = page.locator('[data-test=broken]')
  await broken.getByText('模板中的设计不符合页面设计格式，无法编辑。原内容未做任何改动。').waitFor()
  await broken.getByText('pages[0].kind: 页面类型只能为', { exact: false }).waitFor()
  await broken.getByText('pages[0].components[0].type: 未知的组件类型 "profile"').waitFor()
  check((await broken.locator('textarea').inputValue()) === data, 'the stored text shown as it is')
  check(await ui.button(page, '保存').isDisabled(), 'nothing to save')

  await ui.button(page, '以空白设计重新开始').click()
  await ui.dialog(page).locator('button', { hasText: '重新开始' }).click()
  await page.locator('.phone [data-type=search_bar]').waitFor()
  await page.locator('[data-test=dirty]').waitFor()
  check(!(await ui.button(page, '保存').isDisabled()), 'the fresh design may be saved')
  await expectText(page.locator('[data-page] span').first(), '首页')
})
