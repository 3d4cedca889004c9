// An operator adds a video with two play lines (three episodes), an actor from the person
// library, a tag and an uploaded cover, then finds it again by name. The test reads the video
// back through the API and the public list. Then he writes an article of two chapters, adds a
// video and a person from what Douban knows (a fake gateway on loopback), imports the person
// library and uploads the pictures of an atlas chapter.
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { check, expectText, openSignedIn, runCase, ui, waitForRow } from '../lib/console.mjs'

const dialog = (page, title) => page.locator('.el-dialog', { has: page.locator('.el-dialog__title', { hasText: title }) })
const field = (scope, page, label) => scope.locator('.el-form-item').filter({ has: page.locator('.el-form-item__label', { hasText: new RegExp(`^${label}$`) }) })
// A 1×1 PNG.
const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64')

await runCase('catalogue_video', async (page) => {
  const cover = join(process.env.LR_WORKDIR, 'cover.png')
  writeFileSync(cover, png)
  await openSignedIn(page, '/video/list')
  await page.locator('.filters .el-select', { hasText: '影视站' }).waitFor()
  await ui.button(page, '新增视频').click()
  const d = dialog(page, '新增视频')

  // The contract's bound, before any request.
  await d.locator('button', { hasText: '确定' }).click()
  await expectText(field(d, page, '片名').locator('.el-form-item__error'), '请填写片名')
  await d.getByPlaceholder('片名', { exact: true }).fill('星际远航')
  await d.getByPlaceholder('关键词', { exact: true }).fill('太空,冒险')
  const tags = field(d, page, '标签').locator('.el-select')
  await tags.click()
  await page.keyboard.type('硬科幻')
  await page.keyboard.press('Enter')
  await page.keyboard.press('Escape')

  await d.locator('.el-tabs__item', { hasText: '封面与简介' }).click()
  const up = page.waitForResponse('**/v1/common/img/upload')
  await field(d, page, '竖版封面').locator('input[type=file]').setInputFiles(cover)
  check((await up).ok(), 'the cover is stored')
  await page.waitForFunction(() => [...document.querySelectorAll('input[placeholder="图片路径或地址"]')].some((i) => i.value.includes('upload/images/video/')))
  await d.locator('.image-field .preview img').first().waitFor()
  // The picture stands for the field; its stored path shows on hover, the path box on request.
  const coverField = field(d, page, '竖版封面')
  check(!(await coverField.getByPlaceholder('图片路径或地址').isVisible()), 'the cover shown, not its path')
  const hover = await coverField.locator('[data-test=image-preview]').evaluate((el) => el.title || el.querySelector('img')?.title || '')
  check(hover.includes('upload/images/video/'), `the path on hover: "${hover}"`)
  await coverField.locator('[data-test=image-type-path]').click()
  await coverField.getByPlaceholder('图片路径或地址').waitFor()
  await d.getByPlaceholder('简介', { exact: true }).fill('一艘飞船的远航。')

  await d.locator('.el-tabs__item', { hasText: '播放线路' }).click()
  await d.locator('button', { hasText: '添加线路' }).click()
  await d.locator('button', { hasText: '添加线路' }).click()
  const line1 = d.locator('[data-test=line-1]')
  const line2 = d.locator('[data-test=line-2]')
  await line1.getByPlaceholder('线路名称').fill('高清')
  await line1.locator('button', { hasText: '添加一集' }).click()
  const eps1 = line1.getByPlaceholder('播放地址')
  await eps1.nth(0).fill('https://play.example/1.m3u8')
  await eps1.nth(1).fill('https://play.example/2.m3u8')
  await line2.getByPlaceholder('线路名称').fill('备用')
  await line2.getByPlaceholder('集名').fill('正片')
  await line2.getByPlaceholder('播放地址').fill('https://backup.example/full.mp4')

  await d.locator('.el-tabs__item', { hasText: '演职人员' }).click()
  await field(d, page, '演员').locator('.el-select').click()
  await page.keyboard.type('张三')
  // The site's person by name and picture, not by an internal number.
  const person = page.locator('.el-select-dropdown__item:visible [data-test=person-option]', { hasText: '张三' })
  await person.waitFor()
  const shown = ((await person.textContent()) ?? '').trim()
  check(!/#\d/.test(shown) && (await person.locator('.avatar').count()) === 1, `the person offered as "${shown}"`)
  await person.click()
  await page.keyboard.press('Escape')

  await d.locator('button', { hasText: '确定' }).click()
  await expectText(ui.message(page).last(), '新增成功')
  await d.waitFor({ state: 'hidden' })

  // Found again by name.
  await page.getByPlaceholder('片名', { exact: true }).fill('星际')
  await page.getByPlaceholder('片名', { exact: true }).press('Enter')
  await waitForRow(page, (c) => c[3] === '星际远航', '星际远航')
  await expectText(page.locator('.el-pagination__total'), '共 1 条')

  // An article with two chapters, each written in its own editor.
  await page.goto(new URL('/mgr/article/list', page.url()).href)
  await ui.button(page, '新增文章').click()
  const a = dialog(page, '新增文章')
  await a.getByPlaceholder('文章名称', { exact: true }).fill('星海札记')
  await a.getByPlaceholder('作者', { exact: true }).fill('李四')
  await a.locator('.el-tabs__item', { hasText: '章节' }).click()
  for (const [name, text] of [['启程', '飞船离开了港口。\n第二段。'], ['归来', '十年后，它回来了。']]) {
    await a.locator('button', { hasText: '添加章节' }).click()
    const n = await a.locator('.el-collapse-item').count()
    const c = a.locator(`[data-test=chapter-${n}]`)
    await c.getByPlaceholder('章节名称').fill(name)
    await c.getByPlaceholder('章节正文').fill(text)
  }
  await a.locator('button', { hasText: '确定' }).click()
  await expectText(ui.message(page).last(), '新增成功')
  await waitForRow(page, (c) => c[3] === '星海札记' && c[5] === '2', '星海札记 with two chapters')

  // A video from Douban: the hit's detail fills the form, the operator saves it.
  await page.goto(new URL('/mgr/video/list', page.url()).href)
  await ui.button(page, '新增视频').click()
  const v = dialog(page, '新增视频')
  await v.getByPlaceholder('输入片名搜索豆瓣').fill('长夜')
  await v.locator('button', { hasText: '搜索豆瓣' }).click()
  await v.locator('.hits tr', { hasText: '长夜' }).locator('button', { hasText: '填入' }).click()
  await expectText(ui.message(page).last(), '已填入豆瓣信息，请核对后保存')
  check((await v.getByPlaceholder('片名', { exact: true }).inputValue()) === '长夜', 'the name from Douban')
  await v.locator('.el-tabs__item', { hasText: '封面与简介' }).click()
  await page.waitForFunction(() => [...document.querySelectorAll('input[placeholder="图片路径或地址"]')].some((i) => i.value.endsWith('upload/images/video/123.jpg')))
  await v.locator('button', { hasText: '确定' }).click()
  await expectText(ui.message(page).last(), '新增成功')
  await v.waitFor({ state: 'hidden' })

  // A person from Douban, then the site's person library imported.
  await page.goto(new URL('/mgr/video/person', page.url()).href)
  await ui.button(page, '新增影人').click()
  const pd = dialog(page, '新增影人')
  await pd.getByPlaceholder('输入姓名搜索豆瓣').fill('王五')
  await pd.locator('button', { hasText: '搜索豆瓣' }).click()
  await pd.locator('.hits tr', { hasText: '王五' }).locator('button', { hasText: '填入' }).click()
  await expectText(ui.message(page).last(), '已填入豆瓣信息，请核对后保存')
  check((await pd.getByPlaceholder('姓名', { exact: true }).inputValue()) === '王五', 'the name from Douban')
  await pd.locator('button', { hasText: '确定' }).click()
  await expectText(ui.message(page).last(), '新增成功')
  await waitForRow(page, (c) => c.includes('王五') && c.includes('女'), '王五, female')
  await ui.button(page, '导入影人库').click()
  await ui.dialog(page).locator('button', { hasText: '开始导入' }).click()
  await page.locator('.el-message__content', { hasText: /^导入完成，用时 \d+ 秒$/ }).waitFor()
  await waitForRow(page, (c) => c.includes('赵六'), '赵六, imported')

  // An atlas whose chapter's two pictures are uploaded at once.
  await page.goto(new URL('/mgr/picture/list', page.url()).href)
  await ui.button(page, '新增图集').click()
  const at = dialog(page, '新增图集')
  await at.getByPlaceholder('图集名称', { exact: true }).fill('雪山')
  await at.locator('.el-tabs__item', { hasText: '章节' }).click()
  await at.locator('button', { hasText: '添加章节' }).click()
  const ch = at.locator('[data-test=chapter-1]')
  await ch.getByPlaceholder('章节名称').fill('日出')
  const pics = [join(process.env.LR_WORKDIR, 'a.png'), join(process.env.LR_WORKDIR, 'b.png')]
  for (const f of pics) writeFileSync(f, png)
  const sent = page.waitForResponse('**/v1/common/img/multi_upload')
  await ch.locator('input[type=file]').setInputFiles(pics)
  check((await sent).ok(), 'the pictures are stored')
  await page.waitForFunction(() => document.querySelectorAll('[data-test=chapter-1] .thumb').length === 2)
  await at.locator('button', { hasText: '确定' }).click()
  await expectText(ui.message(page).last(), '新增成功')
  await waitForRow(page, (c) => c[3] === '雪山' && c[5] === '1', '雪山 with one chapter')
})
