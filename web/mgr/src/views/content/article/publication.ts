// The articles and the atlases: one description for both, whose fields carry the module's
// prefix ("article_name", "picture_name"). What differs is said in `PublicationKind`.
import { commaText } from '@lumenreel/shared/format'
import type { Component } from 'vue'
import type { RuledMessage } from '@lumenreel/shared/form_rules'
import type { Page } from '@lumenreel/shared/paged_list'
import { describe, idColumn, popularityColumn, statusChoices, type Choice, type Field, type ListQuery } from '../../../components/crud/describe'
import { priceTypeChoices } from '../modules'
import CategPicker from '../video/CategPicker.vue'
import TagPicker from '../video/TagPicker.vue'
import TypePicker from '../video/TypePicker.vue'
import { categRoutes } from '../taxonomy/categ_routes'
import { popularityFields } from '../popularity'

type Prefix = 'article' | 'picture'
type Form = Record<string, unknown>
type Row = Record<string, unknown>

export interface PublicationKind {
  prefix: Prefix
  title: string
  noun: string
  /** The status kind of the status route, the image folder and the tag module. */
  statusKind: number
  imgType: number
  tagModule: 2 | 3
  chapters: Component
  rules: { add: RuledMessage; edit: RuledMessage }
  list: (q: ListQuery) => Promise<Page<Row>>
  detail: (id: string) => Promise<Row>
  add: (req: Form) => Promise<unknown>
  update: (req: Form) => Promise<unknown>
  del: (ids: string[]) => Promise<unknown>
  albums: (site: string) => Promise<Choice[]>
  /** Fields of the add message beyond the shared ones, with their blank values. */
  extra?: Form
}

const where = [
  { value: 1, label: '本站' },
  { value: 2, label: '外部地址' },
]
const publish = [
  { value: 1, label: '已上架' },
  { value: 2, label: '未上架' },
]
const counts = [
  ['total', '追加总人气'],
  ['day', '追加日人气'],
  ['week', '追加周人气'],
  ['month', '追加月人气'],
  ['people_count', '追加人数'],
  ['view', '追加浏览'],
  ['like', '追加点赞'],
  ['collection', '追加收藏'],
  ['share_count', '追加分享'],
] as const

export function publicationDesc(k: PublicationKind) {
  const p = k.prefix
  const blank = (site: string): Form => ({
    [`${p}_id`]: '',
    [`${p}_name`]: '',
    [`${p}_categ_id`]: '0',
    [`${p}_subcateg_id`]: '0',
    [`${p}_album_ids`]: [],
    publish_state: 1,
    [`${p}_author`]: '',
    [`${p}_introduction`]: '',
    [`${p}_cover_horizontal`]: '',
    [`${p}_cover_horizontal_type`]: 1,
    [`${p}_cover_vertical`]: '',
    [`${p}_cover_vertical_type`]: 1,
    [`${p}_status`]: 1,
    [`${p}_keyword`]: '',
    [`${p}_tags`]: [],
    [`${p}_pop_compensated`]: 2,
    [`${p}_pop_add_star`]: 0,
    ...Object.fromEntries(counts.map(([c]) => [`${p}_pop_add_${c}`, '0'])),
    chapters: [],
    type_ids: [],
    [`${p}_price`]: '0',
    [`${p}_price_type`]: 1,
    site_id: site,
    ...(k.extra ?? {}),
  })
  const fromDetail = (d: Row): Form => {
    const form = blank('')
    for (const key of Object.keys(form)) if (key in d) form[key] = d[key]
    form[`${p}_album_ids`] = ((d[`${p}_album`] as { album_id: string }[]) ?? []).map((a) => a.album_id)
    form.type_ids = ((d[`${p}_types`] as { type_id: string }[]) ?? []).map((t) => t.type_id)
    return form
  }
  const categs = async (site: string): Promise<Choice[]> => (await categRoutes[p].list(site)).map((c) => ({ value: c.id, label: c.name }))
  const subcategs = async (categ: string | number, site: string): Promise<Choice[]> =>
    ((await categRoutes[p].list(site)).find((c) => c.id === String(categ))?.children ?? []).map((s) => ({ value: s.id, label: s.name }))
  const field = (key: string, label: string, kind: Field['kind'], more: Partial<Field> = {}): Field => ({ key, label, kind, ...more })

  // Keywords typed with the full-width comma as well are sent as the list the server splits.
  const withKeywords = (req: Form): Form => ({ ...req, [`${p}_keyword`]: commaText(String(req[`${p}_keyword`] ?? '')) })

  return describe<Row, Form>({
    title: k.title,
    noun: k.noun,
    rowKey: `${p}_id`,
    nameOf: (r) => String(r[`${p}_name`]),
    bySite: true,
    siteCount: (s) => Number(p === 'picture' ? s.site_picture_count : s.site_article_count),
    paged: true,
    filters: [
      { key: `${p}_keyword`, label: `${k.noun}名称`, kind: 'text' },
      { key: 'categ_id', label: '分类', kind: 'select', choices: categs },
      { key: 'subcateg_id', label: '子分类', kind: 'select', dependsOn: 'categ_id', choicesFor: subcategs },
      { key: 'status', label: '状态', kind: 'select', choices: statusChoices },
      { key: 'price_type', label: '价格类型', kind: 'select', choices: priceTypeChoices },
    ],
    columns: [
      { prop: `${p}_cover`, label: '封面', width: 70, show: 'image' },
      idColumn(`${p}_id`),
      { prop: `${p}_name`, label: `${k.noun}名称`, minWidth: 160 },
      { prop: `${p}_categ_name`, label: '分类', width: 120, text: (r) => [r[`${p}_categ_name`], r[`${p}_subcateg_name`]].filter(Boolean).join(' / ') },
      { prop: `${p}_chapter_count`, label: '章节数', width: 80 },
      { prop: `${p}_album`, label: '专辑', width: 120, text: (r) => ((r[`${p}_album`] as { album_name: string }[]) ?? []).map((x) => x.album_name).join('、') },
      { prop: `${p}_price_type`, label: '价格类型', width: 100, show: 'choice', choices: priceTypeChoices },
      popularityColumn(`${p}_popularity`),
      { prop: 'updated_at', label: '更新时间', width: 176, show: 'time' },
    ],
    list: k.list,
    form: {
      width: '900px',
      addRules: k.rules.add,
      editRules: k.rules.edit,
      fields: [
        field(`${p}_name`, `${k.noun}名称`, 'text'),
        field(`${p}_author`, '作者', 'text'),
        field(`${p}_categ_id`, '分类', 'custom', { component: CategPicker, props: { module: p, subKey: `${p}_subcateg_id` } }),
        field('type_ids', '类型', 'custom', { component: TypePicker, props: { module: p, categKey: `${p}_categ_id` } }),
        field(`${p}_album_ids`, '专辑', 'multiselect', { choices: k.albums }),
        field(`${p}_status`, '状态', 'radio', { choices: statusChoices }),
        field('publish_state', '上架', 'radio', { choices: publish }),
        field(`${p}_price_type`, '价格类型', 'radio', { choices: priceTypeChoices }),
        field(`${p}_price`, '价格', 'number', { min: 0, max: 99999 }),
        field(`${p}_keyword`, '关键词', 'text', { hint: '多个关键词用逗号分隔' }),
        field(`${p}_tags`, '标签', 'custom', { component: TagPicker, props: { module: k.tagModule } }),
        field('chapters', '章节', 'custom', { component: k.chapters, group: '章节' }),
        field(`${p}_cover_vertical_type`, '竖版封面来源', 'radio', { choices: where, group: '封面与简介' }),
        field(`${p}_cover_vertical`, '竖版封面', 'image', { imgType: k.imgType, group: '封面与简介' }),
        field(`${p}_cover_horizontal_type`, '横版封面来源', 'radio', { choices: where, group: '封面与简介' }),
        field(`${p}_cover_horizontal`, '横版封面', 'image', { imgType: k.imgType, group: '封面与简介' }),
        field(`${p}_introduction`, '简介', 'textarea', { group: '封面与简介' }),
        ...popularityFields(p, '人气', counts),
      ],
      blank,
      fromRow: async (r) => fromDetail(await k.detail(String(r[`${p}_id`]))),
      add: (f, site) => {
        const { [`${p}_id`]: _id, ...req } = f
        return k.add({ ...withKeywords(req), site_id: site })
      },
      update: (f) => {
        const { site_id: _site, ...req } = f
        return k.update(withKeywords(req))
      },
    },
    remove: k.del,
    batchRemove: true,
    status: { kind: k.statusKind, prop: `${p}_status` },
  })
}
