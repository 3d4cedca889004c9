// Reading a design from untrusted JSON: every property is checked against the component table,
// a missing property takes its default (so a style file may leave out what it does not change),
// a present one of the wrong kind is an error with its place. Nothing is dropped silently: a
// design with any error is refused as a whole, and the caller keeps the text it came from.
import {
  componentSpecs,
  defaultGlobal,
  designVersion,
  freshId,
  globalImageFields,
  isComponentType,
  pageKinds,
  type Design,
  type DesignNode,
  type Field,
  type GlobalSettings,
  type Page,
  type PageKind,
} from './schema'

export type DecodeResult = { ok: true; design: Design } | { ok: false; errors: string[] }

type Obj = Record<string, unknown>
const isObj = (v: unknown): v is Obj => typeof v === 'object' && v !== null && !Array.isArray(v)

const colorRe = /^#[0-9a-fA-F]{6}$/
const idRe = /^(0|[1-9][0-9]{0,18})$/

// Identifiers travel as decimal strings (64-bit); a plain JSON number is taken when it is exact.
function readId(v: unknown): string | null {
  if (typeof v === 'string' && idRe.test(v)) return v
  if (typeof v === 'number' && Number.isSafeInteger(v) && v >= 0) return String(v)
  return null
}

function readField(f: Field, v: unknown): { ok: true; value: unknown } | { ok: false; why: string } {
  switch (f.kind) {
    case 'text':
      if (typeof v !== 'string') return { ok: false, why: '应为文字' }
      if ([...v].length > f.max) return { ok: false, why: `不能超过 ${f.max} 个字` }
      return { ok: true, value: v }
    case 'int':
      if (typeof v !== 'number' || !Number.isInteger(v) || v < f.min || v > f.max) {
        return { ok: false, why: `应为 ${f.min} 到 ${f.max} 的整数` }
      }
      return { ok: true, value: v }
    case 'choice':
      if (typeof v !== 'string' || !Object.prototype.hasOwnProperty.call(f.options, v)) {
        return { ok: false, why: `只能为 ${Object.keys(f.options).join('、')} 之一` }
      }
      return { ok: true, value: v }
    case 'color':
      if (typeof v === 'string' && (colorRe.test(v) || (f.optional && v === ''))) return { ok: true, value: v }
      return { ok: false, why: '应为 #rrggbb 形式的颜色' }
    case 'category':
    case 'album': {
      const id = readId(v)
      return id === null ? { ok: false, why: '应为数字编号' } : { ok: true, value: id }
    }
    case 'image':
      if (typeof v !== 'string') return { ok: false, why: '应为图片路径或地址' }
      return { ok: true, value: v }
  }
}

const globalColors = ['theme_color', 'background_color', 'text_color'] as const
const globalIds = ['video_site_id', 'article_site_id', 'picture_site_id', 'adv_lib_id'] as const

function readGlobal(v: unknown, errors: string[]): GlobalSettings {
  const g = defaultGlobal()
  if (v === undefined) return g
  if (!isObj(v)) {
    errors.push('global: 应为对象')
    return g
  }
  for (const k of globalColors) {
    if (v[k] === undefined) continue
    if (typeof v[k] === 'string' && colorRe.test(v[k])) g[k] = v[k]
    else errors.push(`global.${k}: 应为 #rrggbb 形式的颜色`)
  }
  for (const k of globalIds) {
    if (v[k] === undefined) continue
    const id = readId(v[k])
    if (id === null) errors.push(`global.${k}: 应为数字编号`)
    else g[k] = id
  }
  for (const f of globalImageFields) {
    if (v[f.key] === undefined) continue
    const r = readField(f, v[f.key])
    if (r.ok) g[f.key] = r.value as string
    else errors.push(`global.${f.key}: ${r.why}`)
  }
  return g
}

function readNode(v: unknown, at: string, errors: string[], ids: Set<string>, missing: (() => void)[]): DesignNode | null {
  if (!isObj(v)) {
    errors.push(`${at}: 应为对象`)
    return null
  }
  if (!isComponentType(v.type)) {
    errors.push(`${at}.type: 未知的组件类型 ${JSON.stringify(v.type ?? null)}`)
    return null
  }
  const spec = componentSpecs[v.type]
  const node: Obj = { id: '', type: v.type, ...spec.defaults() }
  for (const f of spec.fields) {
    if (v[f.key] === undefined) continue
    const r = readField(f, v[f.key])
    if (r.ok) node[f.key] = r.value
    else errors.push(`${at}.${f.key}: ${r.why}`)
  }
  readOwnId(v, node, at, errors, ids, missing, v.type)
  return node as DesignNode
}

// An identifier given must be a non-empty text used once in the design; a missing one is made
// after every given one is known, so that no made one takes a given one's place.
function readOwnId(v: Obj, into: Obj, at: string, errors: string[], ids: Set<string>, missing: (() => void)[], prefix: string) {
  if (v.id === undefined) {
    missing.push(() => {
      into.id = freshId(prefix, ids)
    })
  } else if (typeof v.id !== 'string' || v.id === '') {
    errors.push(`${at}.id: 应为非空文字`)
  } else if (ids.has(v.id)) {
    errors.push(`${at}.id: 编号 ${v.id} 重复`)
  } else {
    ids.add(v.id)
    into.id = v.id
  }
}

/** Checks a parsed JSON value against the schema. */
export function decodeDesign(v: unknown): DecodeResult {
  const errors: string[] = []
  if (!isObj(v)) return { ok: false, errors: ['设计应为 JSON 对象'] }
  if (v.version !== undefined && v.version !== designVersion) {
    errors.push(`version: 不支持的版本 ${JSON.stringify(v.version)}（支持 ${designVersion}）`)
  }
  const global = readGlobal(v.global, errors)
  const ids = new Set<string>()
  const missing: (() => void)[] = []
  const pages: Page[] = []
  if (!Array.isArray(v.pages) || v.pages.length === 0) {
    errors.push('pages: 至少应有一个页面')
  } else {
    v.pages.forEach((p, i) => {
      const at = `pages[${i}]`
      if (!isObj(p)) {
        errors.push(`${at}: 应为对象`)
        return
      }
      const page: Obj = { id: '', kind: 'home', name: '', components: [] }
      if (typeof p.kind !== 'string' || !Object.prototype.hasOwnProperty.call(pageKinds, p.kind)) {
        errors.push(`${at}.kind: 页面类型只能为 ${Object.keys(pageKinds).join('、')} 之一`)
      } else {
        page.kind = p.kind as PageKind
      }
      if (p.name === undefined) page.name = pageKinds[page.kind as PageKind]
      else if (typeof p.name !== 'string' || p.name.trim() === '' || [...p.name].length > 20) {
        errors.push(`${at}.name: 应为 1 到 20 个字的名称`)
      } else page.name = p.name
      readOwnId(p, page, at, errors, ids, missing, 'page')
      if (p.components !== undefined && !Array.isArray(p.components)) {
        errors.push(`${at}.components: 应为数组`)
      } else {
        const list = (p.components ?? []) as unknown[]
        page.components = list
          .map((c, j) => readNode(c, `${at}.components[${j}]`, errors, ids, missing))
          .filter((c): c is DesignNode => c !== null)
      }
      pages.push(page as unknown as Page)
    })
  }
  if (errors.length > 0) return { ok: false, errors }
  for (const make of missing) make()
  return { ok: true, design: { version: designVersion, global, pages } }
}
