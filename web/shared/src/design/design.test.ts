import { readdirSync, readFileSync } from 'node:fs'
import { describe, expect, it } from 'vitest'
import { decodeDesign } from './decode'
import { encodeDesign, escapeQuotes, readData, unescapeQuotes } from './encoding'
import { blankDesign, componentSpecs, componentTypes, newNode, type Design } from './schema'

const styleDir = new URL('../../../../resource/template_style/', import.meta.url)

function designWithText(text: string): Design {
  const d = blankDesign()
  d.pages[0]!.components.push({ ...newNode('text_block', 't-1'), text }, { ...newNode('video_grid', 'g-1'), title: text.slice(0, 30) })
  d.pages[0]!.name = '页'
  return d
}

describe('the data encoding', () => {
  it('puts a backslash before every double quote and takes exactly those away', () => {
    const cases = [
      '',
      'plain',
      'say "hi"',
      'back\\slash',
      'a \\" b', // a backslash already before a quote
      '\\\\"\\',
      '中文"引号"与反斜杠\\',
      'emoji 🎬👍🏽 and "🎞"',
      '\u0000 \n \t \u2028',
    ]
    for (const s of cases) {
      const json = JSON.stringify({ s })
      const data = escapeQuotes(json)
      expect(data.match(/"/g)?.length).toBe(json.match(/"/g)?.length)
      expect(data.split('').every((c, i) => c !== '"' || data[i - 1] === '\\')).toBe(true)
      expect(unescapeQuotes(data)).toBe(json)
    }
  })

  it('writes the form the server stores: no bare quote, JSON once the backslashes go', () => {
    const data = encodeDesign(blankDesign())
    expect(data.startsWith('{\\"version\\":1,')).toBe(true)
    expect(unescapeQuotes(data)).toBe(JSON.stringify(blankDesign()))
  })

  it('reads back what it wrote, whatever the texts hold', () => {
    for (const text of ['引号 " 和 \\" 与 \\\\', '表情 😀🎉 "quoted"', '\\', '"', 'line\nbreak']) {
      const d = designWithText(text)
      const r = readData(encodeDesign(d))
      expect(r).toEqual({ kind: 'ok', design: d })
    }
  })

  it('reads a plain JSON document too, and an empty data as no design', () => {
    const d = designWithText('x "y"')
    expect(readData(JSON.stringify(d))).toEqual({ kind: 'ok', design: d })
    expect(readData('')).toEqual({ kind: 'empty' })
    expect(readData('  \n')).toEqual({ kind: 'empty' })
  })

  it('refuses text that is no design, saying why', () => {
    const cases: [string, RegExp][] = [
      ['{\\"a\\":', /不是有效的 JSON/],
      ['dark', /不是有效的 JSON/],
      ['[1,2]', /设计应为 JSON 对象/],
      ['{\\"pages\\":[]}', /pages: 至少应有一个页面/],
    ]
    for (const [data, why] of cases) {
      const r = readData(data)
      expect(r.kind).toBe('invalid')
      if (r.kind === 'invalid') expect(r.errors.join('\n')).toMatch(why)
    }
  })
})

describe('the design schema', () => {
  it('takes every shipped style file', () => {
    const files = readdirSync(styleDir).filter((f) => f.endsWith('.json'))
    expect(files).toContain('style1.json')
    for (const f of files) {
      const r = readData(readFileSync(new URL(f, styleDir), 'utf8'))
      expect(r.kind, f).toBe('ok')
      if (r.kind === 'ok') {
        expect(r.design.pages.some((p) => p.kind === 'home')).toBe(true)
        expect(readData(encodeDesign(r.design))).toEqual(r)
      }
    }
  })

  it('gives every component kind defaults that pass its own checks', () => {
    const d = blankDesign()
    d.pages[0]!.components = componentTypes.map((t, i) => newNode(t, `n-${i}`))
    expect(decodeDesign(JSON.parse(JSON.stringify(d)))).toEqual({ ok: true, design: d })
    for (const t of componentTypes) expect(componentSpecs[t].label).not.toBe('')
  })

  it('fills left-out properties and identifiers, keeping the given ones unique', () => {
    const r = decodeDesign({
      pages: [{ kind: 'home', components: [{ type: 'spacer' }, { type: 'video_grid', id: 'spacer-2', count: 12 }, { type: 'spacer' }] }],
    })
    expect(r.ok).toBe(true)
    if (!r.ok) return
    const [a, b, c] = r.design.pages[0]!.components
    expect(a).toMatchObject({ type: 'spacer', height: 16 })
    expect(b).toMatchObject({ id: 'spacer-2', source: 'latest', count: 12, columns: 3 })
    const ids = [r.design.pages[0]!.id, a!.id, b!.id, c!.id]
    expect(new Set(ids).size).toBe(4)
    expect(r.design.pages[0]!.name).toBe('首页')
  })

  it('reports each property that breaks its rule, with its place', () => {
    const r = decodeDesign({
      version: 1,
      global: { theme_color: 'blue', video_site_id: '12x', adv_lib_id: 7, logo: 5 },
      pages: [
        {
          id: 'p',
          kind: 'home',
          name: '首页',
          components: [
            { id: 'a', type: 'video_grid', count: 0, columns: 9, source: 'random', category_id: '-1' },
            { id: 'a', type: 'spacer' },
            { id: 'b', type: 'marquee' },
            { id: 'c', type: 'text_block', color: 'red', text: 5 },
          ],
        },
        { id: 'q', kind: 'profile', name: '' },
      ],
    })
    expect(r.ok).toBe(false)
    if (r.ok) return
    expect(r.errors).toEqual([
      'global.theme_color: 应为 #rrggbb 形式的颜色',
      'global.video_site_id: 应为数字编号',
      'global.logo: 应为图片路径或地址',
      'pages[0].components[0].source: 只能为 category、album、latest、hottest 之一',
      'pages[0].components[0].category_id: 应为数字编号',
      'pages[0].components[0].count: 应为 1 到 50 的整数',
      'pages[0].components[0].columns: 应为 1 到 4 的整数',
      'pages[0].components[1].id: 编号 a 重复',
      'pages[0].components[2].type: 未知的组件类型 "marquee"',
      'pages[0].components[3].text: 应为文字',
      'pages[0].components[3].color: 应为 #rrggbb 形式的颜色',
      'pages[1].kind: 页面类型只能为 home、video_home、atlas_home、article_home、video_list、atlas_list、article_list、video_detail、atlas_detail、article_detail 之一',
      'pages[1].name: 应为 1 到 20 个字的名称',
    ])
  })

  it('keeps the logo a design names and leaves none where it names none', () => {
    const logo = 'share/static/upload/images/misc/7.png'
    const named = decodeDesign({ global: { logo }, pages: [{ kind: 'home' }] })
    const none = decodeDesign({ global: { theme_color: '#000000' }, pages: [{ kind: 'home' }] })
    expect(named.ok && named.design.global.logo).toBe(logo)
    expect(none.ok && none.design.global.logo).toBe('')
  })

  it('refuses a version it does not know', () => {
    const r = decodeDesign({ ...blankDesign(), version: 2 })
    expect(r).toEqual({ ok: false, errors: ['version: 不支持的版本 2（支持 1）'] })
  })
})
