// An operator orders a category's video types with 下移 and 上移 (a type never leaves its
// category) and deletes one; the whole table is saved each time. The video, atlas and article
// forms offer the enabled types of the chosen category only, a new category drops the types of
// the one before, and an atlas holding a type disabled since keeps it, named. The video list
// shows a quiet placeholder for a missing cover and the whole ten-digit id. The test reads the
// positions, the deletion and the saved video's type from the database.
import { check, expectText, openSignedIn, rowWith, runCase, ui, waitForRows } from '../lib/console.mjs'

const dialog = (page, title) => page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: title }) })
const field = (scope, label) => scope.locator('.el-form-item').filter({ has: scope.page().locator('.el-form-item__label', { hasText: new RegExp(`^\\s*${label}\\s*$`) }) })
const button = (row, text) => row.locator('button', { hasText: text })
// The rows of the type table as 分类/名称:排序.
const typeRows = (rows) => rows.map((c) => `${c[1]}/${c[2]}:${c[4]}`).join(',')

async function expectTypes(page, want) {
  await waitForRows(page, (rows) => typeRows(rows) === want, want)
}

async function move(page, name, text) {
  await button(rowWith(page, name), text).click()
  await expectText(ui.message(page).last(), '已移动')
}

// A click on the dialog's title closes an open drop-down (Escape would close the dialog).
const closeDropDown = (form) => form.locator('.el-dialog__title').click()

// The category picked in an item form's cascader (categories without sub-categories here).
async function pickCateg(page, form, name) {
  await field(form, '分类').locator('.el-cascader').click()
  await page.locator('.el-cascader-node:visible', { hasText: name }).click()
  await closeDropDown(form)
}

// The types the form's picker offers, in order.
async function offered(page, form) {
  await field(form, '类型').locator('.el-select').click()
  const items = page.locator('.el-select-dropdown__item:visible')
  await items.first().waitFor()
  return (await items.allTextContents()).map((t) => t.trim())
}

async function pickType(page, form, name) {
  await page.locator('.el-select-dropdown__item:visible', { hasText: name }).click()
  await closeDropDown(form)
}

await runCase('catalogue_types', async (page) => {
  await openSignedIn(page, '/video/type')
  await expectTypes(page, '电影/动作:1,电影/喜剧:2,电影/科幻:3,电影/爱情:4,剧集/古装:1')
  // The ends of each category: the neighbour across the category line is no place to move to.
  check(await button(rowWith(page, '动作'), '上移').isDisabled(), '动作 is first')
  check(await button(rowWith(page, '爱情'), '下移').isDisabled(), '爱情 is the last of 电影')
  check(await button(rowWith(page, '古装'), '上移').isDisabled(), '古装 is the first of 剧集')

  await move(page, '动作', '下移')
  await expectTypes(page, '电影/喜剧:1,电影/动作:2,电影/科幻:3,电影/爱情:4,剧集/古装:1')
  await move(page, '爱情', '上移')
  await expectTypes(page, '电影/喜剧:1,电影/动作:2,电影/爱情:3,电影/科幻:4,剧集/古装:1')
  await button(rowWith(page, '喜剧'), '删除').click()
  await expectText(ui.dialog(page).locator('.el-message-box__message'), '确定删除类型“喜剧”吗？')
  await ui.dialog(page).locator('button', { hasText: '删除' }).click()
  await expectText(ui.message(page).last(), '删除成功')
  await expectTypes(page, '电影/动作:1,电影/爱情:2,电影/科幻:3,剧集/古装:1')

  // A video without a cover: a placeholder, no failure text; its id whole.
  await page.goto(new URL('/mgr/video/list', page.url()).href)
  const row = rowWith(page, '无封面')
  await row.locator('[data-test=no-picture]').waitFor()
  check(!(await page.locator('.el-table').textContent()).includes('加载失败'), 'no "加载失败" in the list')
  const id = process.env.LR_VIDEO_ID
  const idCell = row.locator('td .cell', { hasText: id })
  await expectText(idCell, id)
  check(await idCell.evaluate((e) => e.scrollWidth <= e.clientWidth), `the id ${id} fits its column`)

  // The video form: the enabled types of the category chosen, and only that category's.
  await ui.button(page, '新增视频').click()
  const form = dialog(page, '新增视频')
  await form.getByPlaceholder('片名', { exact: true }).fill('古装片')
  await pickCateg(page, form, '电影')
  let names = await offered(page, form)
  check(JSON.stringify(names) === '["动作","爱情"]', `the enabled types of 电影: ${names}`)
  await pickType(page, form, '动作')
  await pickCateg(page, form, '剧集')
  await expectText(field(form, '类型').locator('.el-select__placeholder'), '请选择类型')
  names = await offered(page, form)
  check(JSON.stringify(names) === '["古装"]', `the types of 剧集: ${names}`)
  await pickType(page, form, '古装')
  await form.locator('.el-dialog__footer button', { hasText: '确定' }).click()
  await expectText(ui.message(page).last(), '新增成功')
  await form.waitFor({ state: 'hidden' })

  // Atlases and articles: the pick list of their category; a stored atlas keeps its disabled
  // type, by name.
  for (const [path, noun, categ, want] of [['/picture/list', '图集', '风光', '["山水"]'], ['/article/list', '文章', '随笔', '["散文"]']]) {
    await page.goto(new URL(`/mgr${path}`, page.url()).href)
    await ui.button(page, `新增${noun}`).click()
    const d = dialog(page, `新增${noun}`)
    await pickCateg(page, d, categ)
    names = await offered(page, d)
    check(JSON.stringify(names) === want, `the enabled types of ${categ}: ${names}`)
    await closeDropDown(d)
    await d.locator('.el-dialog__footer button', { hasText: '取消' }).click()
    await d.waitFor({ state: 'hidden' })
  }
  await page.goto(new URL('/mgr/picture/list', page.url()).href)
  await button(rowWith(page, '夜色'), '编辑').click()
  await expectText(field(dialog(page, '编辑图集'), '类型').locator('.el-tag'), '夜景（已停用）')
})
