// The page design a template carries in its `data`: the global settings, the pages and their
// components. The editor writes it, the H5 site renders it, the style files start from it. Every
// component kind is described once here (label, properties with their bounds, defaults), so the
// decoder, the editor's properties panel and the palette all read the same table.

export const designVersion = 1

export interface GlobalSettings {
  theme_color: string
  background_color: string
  text_color: string
  /** Content sources, site identifiers as decimal strings; "0" none. */
  video_site_id: string
  article_site_id: string
  picture_site_id: string
  /** The advertising library the advertisements come from; "0" none. */
  adv_lib_id: string
  /** The site's logo above the home page: a stored picture or an address; "" none. */
  logo: string
}

export const pageKinds = {
  home: '首页',
  video_home: '影视首页',
  atlas_home: '图集首页',
  article_home: '文章首页',
  video_list: '影视列表页',
  atlas_list: '图集列表页',
  article_list: '文章列表页',
  video_detail: '影视详情页',
  atlas_detail: '图集详情页',
  article_detail: '文章详情页',
} as const
export type PageKind = keyof typeof pageKinds

export interface Page {
  id: string
  kind: PageKind
  name: string
  components: DesignNode[]
}

export interface Design {
  version: typeof designVersion
  global: GlobalSettings
  pages: Page[]
}

// --- the component vocabulary ---

/** Where a video block takes its videos from. */
export const videoSources = { category: '按分类', album: '按专辑', latest: '最新', hottest: '最热' } as const
export type VideoSource = keyof typeof videoSources

/** Content modules as the public API numbers them. */
export const modules = { video: '影视', atlas: '图集', article: '文章' } as const
export type ModuleName = keyof typeof modules
export const moduleNumber: Record<ModuleName, number> = { video: 1, atlas: 2, article: 3 }

export const aligns = { left: '居左', center: '居中', right: '居右' } as const

interface Props {
  search_bar: { placeholder: string }
  carousel_ad: { height: number; interval: number }
  banner_ad: { height: number }
  category_nav: { module: ModuleName; count: number; columns: number }
  video_grid: { title: string; source: VideoSource; category_id: string; album_id: string; count: number; columns: number }
  video_list: { title: string; source: VideoSource; category_id: string; album_id: string; count: number }
  atlas_grid: { title: string; category_id: string; count: number; columns: number }
  article_list: { title: string; category_id: string; count: number }
  person_row: { title: string; count: number }
  spacer: { height: number }
  text_block: { text: string; align: keyof typeof aligns; size: number; color: string }
}
export type ComponentType = keyof Props

/** One component on a page: its kind, a stable identifier and its properties. */
export type DesignNode = { [T in ComponentType]: { id: string; type: T } & Props[T] }[ComponentType]
export type NodeOf<T extends ComponentType> = Extract<DesignNode, { type: T }>

/** How a property is edited and checked. */
export type Field =
  | { key: string; label: string; kind: 'text'; max: number; multiline?: boolean }
  | { key: string; label: string; kind: 'int'; min: number; max: number }
  | { key: string; label: string; kind: 'choice'; options: Record<string, string> }
  /** "#rrggbb"; `optional` admits "" (take the global text colour). */
  | { key: string; label: string; kind: 'color'; optional?: boolean }
  /** A category or album of the content site, as a decimal identifier; "0" none. */
  | { key: string; label: string; kind: 'category' | 'album'; module: ModuleName; when?: VideoSource }
  /** A picture uploaded into the folder of `imgType` (the common ImgType) or an address; "" none. */
  | { key: string; label: string; kind: 'image'; imgType: number }

export interface ComponentSpec<T extends ComponentType = ComponentType> {
  label: string
  /** Which module's site it needs; the advertising library for the advertisements. */
  needs: ModuleName | 'adv' | null
  fields: Field[]
  defaults: () => Props[T]
}

const titleField: Field = { key: 'title', label: '标题', kind: 'text', max: 30 }
const videoFields = (count: number): Field[] => [
  titleField,
  { key: 'source', label: '内容来源', kind: 'choice', options: videoSources },
  { key: 'category_id', label: '分类', kind: 'category', module: 'video', when: 'category' },
  { key: 'album_id', label: '专辑', kind: 'album', module: 'video', when: 'album' },
  { key: 'count', label: '数量', kind: 'int', min: 1, max: count },
]

export const componentSpecs: { [T in ComponentType]: ComponentSpec<T> } = {
  search_bar: {
    label: '搜索栏',
    needs: null,
    fields: [{ key: 'placeholder', label: '提示文字', kind: 'text', max: 30 }],
    defaults: () => ({ placeholder: '搜索视频、演员' }),
  },
  carousel_ad: {
    label: '轮播广告',
    needs: 'adv',
    fields: [
      { key: 'height', label: '高度（像素）', kind: 'int', min: 80, max: 400 },
      { key: 'interval', label: '切换间隔（秒）', kind: 'int', min: 2, max: 10 },
    ],
    defaults: () => ({ height: 160, interval: 4 }),
  },
  banner_ad: {
    label: '横幅广告',
    needs: 'adv',
    fields: [{ key: 'height', label: '高度（像素）', kind: 'int', min: 40, max: 300 }],
    defaults: () => ({ height: 90 }),
  },
  category_nav: {
    label: '分类导航',
    needs: null,
    fields: [
      { key: 'module', label: '模块', kind: 'choice', options: modules },
      { key: 'count', label: '数量', kind: 'int', min: 1, max: 20 },
      { key: 'columns', label: '每行个数', kind: 'int', min: 3, max: 6 },
    ],
    defaults: () => ({ module: 'video', count: 10, columns: 5 }),
  },
  video_grid: {
    label: '视频宫格',
    needs: 'video',
    fields: [...videoFields(50), { key: 'columns', label: '每行个数', kind: 'int', min: 1, max: 4 }],
    defaults: () => ({ title: '推荐', source: 'latest', category_id: '0', album_id: '0', count: 6, columns: 3 }),
  },
  video_list: {
    label: '视频列表',
    needs: 'video',
    fields: videoFields(30),
    defaults: () => ({ title: '热播', source: 'hottest', category_id: '0', album_id: '0', count: 5 }),
  },
  atlas_grid: {
    label: '图集宫格',
    needs: 'atlas',
    fields: [
      titleField,
      { key: 'category_id', label: '分类（不选为全部）', kind: 'category', module: 'atlas' },
      { key: 'count', label: '数量', kind: 'int', min: 1, max: 30 },
      { key: 'columns', label: '每行个数', kind: 'int', min: 2, max: 4 },
    ],
    defaults: () => ({ title: '图集', category_id: '0', count: 4, columns: 2 }),
  },
  article_list: {
    label: '文章列表',
    needs: 'article',
    fields: [
      titleField,
      { key: 'category_id', label: '分类（不选为全部）', kind: 'category', module: 'article' },
      { key: 'count', label: '数量', kind: 'int', min: 1, max: 30 },
    ],
    defaults: () => ({ title: '文章', category_id: '0', count: 5 }),
  },
  person_row: {
    label: '人物横排',
    needs: 'video',
    fields: [titleField, { key: 'count', label: '数量', kind: 'int', min: 1, max: 30 }],
    defaults: () => ({ title: '明星', count: 10 }),
  },
  spacer: {
    label: '间隔',
    needs: null,
    fields: [{ key: 'height', label: '高度（像素）', kind: 'int', min: 4, max: 200 }],
    defaults: () => ({ height: 16 }),
  },
  text_block: {
    label: '文本',
    needs: null,
    fields: [
      { key: 'text', label: '文字', kind: 'text', max: 2000, multiline: true },
      { key: 'align', label: '对齐', kind: 'choice', options: aligns },
      { key: 'size', label: '字号', kind: 'int', min: 12, max: 32 },
      { key: 'color', label: '颜色（不选为全局文字色）', kind: 'color', optional: true },
    ],
    defaults: () => ({ text: '文字内容', align: 'left', size: 14, color: '' }),
  },
}

export const componentTypes = Object.keys(componentSpecs) as ComponentType[]

export function isComponentType(t: unknown): t is ComponentType {
  return typeof t === 'string' && Object.prototype.hasOwnProperty.call(componentSpecs, t)
}

/** Whether a field is in use for the node (a category only when the source is a category). */
export function fieldApplies(f: Field, node: DesignNode): boolean {
  if ((f.kind === 'category' || f.kind === 'album') && f.when) {
    return (node as { source?: string }).source === f.when
  }
  return true
}

// A fresh identifier that no node or page of the design holds yet.
export function freshId(prefix: string, taken: Set<string>): string {
  for (let n = taken.size + 1; ; n++) {
    const id = `${prefix}-${n}`
    if (!taken.has(id)) {
      taken.add(id)
      return id
    }
  }
}

export function idsOf(design: Design): Set<string> {
  const ids = new Set<string>()
  for (const p of design.pages) {
    ids.add(p.id)
    for (const c of p.components) ids.add(c.id)
  }
  return ids
}

export function newNode<T extends ComponentType>(type: T, id: string): NodeOf<T> {
  return { id, type, ...componentSpecs[type].defaults() } as unknown as NodeOf<T>
}

/** The pictures of the global settings, edited and checked as the components' fields are. */
export const globalImageFields = [{ key: 'logo', label: 'Logo', kind: 'image', imgType: 0 }] as const satisfies readonly (Field & { key: keyof GlobalSettings })[]

export function defaultGlobal(): GlobalSettings {
  return {
    theme_color: '#1f6feb',
    background_color: '#ffffff',
    text_color: '#1f2328',
    video_site_id: '0',
    article_site_id: '0',
    picture_site_id: '0',
    adv_lib_id: '0',
    logo: '',
  }
}

/** The design of a template that has none yet: a home page with a search bar. */
export function blankDesign(): Design {
  return {
    version: designVersion,
    global: defaultGlobal(),
    pages: [{ id: 'page-1', kind: 'home', name: '首页', components: [newNode('search_bar', 'c-1')] }],
  }
}
