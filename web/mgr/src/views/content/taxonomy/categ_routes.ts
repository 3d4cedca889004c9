// The category routes of the three modules, which share one shape: a two-level tree per site
// with positions, a batch write of the edited tree, and the status kinds 5 and 6. Video
// categories also have display positions (top bar, home page), which only their single add and
// update write.
import { call } from '../../../api'

export type CategModule = 'video' | 'picture' | 'article'

export interface TreeNode {
  id: string
  name: string
  order: string
  status: number
  count: string
  level: 1 | 2
  children: TreeNode[]
  /** Atlas and article categories have a cover, which the batch write and an update carry unchanged. */
  cover?: string
  /** Display positions of a video category: PositionType values. */
  positions: number[]
}

/** What the category form edits. */
export interface CategEdit {
  name: string
  status: number
  positions: number[]
}

export interface CategRoutes {
  /** Its categories have display positions. */
  positions: boolean
  list: (site: string) => Promise<TreeNode[]>
  /** `order` places it: nextOrder of its level, so that it lists last, as a new type does. */
  add: (site: string, e: CategEdit, order: string) => Promise<unknown>
  addSub: (categ: string, names: string, status: number, order: string) => Promise<unknown>
  /** An update writes every column of the category: what it does not edit goes back as listed. */
  update: (n: TreeNode, e: CategEdit) => Promise<unknown>
  updateSub: (n: TreeNode, name: string, status: number) => Promise<unknown>
  del: (ids: string[]) => Promise<unknown>
  /** Writes the whole tree's names, positions and statuses in one transaction. */
  batch: (tree: TreeNode[]) => Promise<unknown>
  rules: { add: 'content.video.categ.AddCategReq' | 'content.picture.categ.AddCategReq' | 'content.article.categ.AddCategReq'; sub: 'content.video.categ.AddSubcategReq' | 'content.picture.categ.AddSubcategReq' | 'content.article.categ.AddSubcategReq' }
}

interface AnyCateg {
  id: string
  name: string
  order: string
  status: number
  subcateg: { id: string; name: string; order: string; status: number }[]
  categ_position?: number[]
}

function node(c: AnyCateg & Record<string, unknown>, countKey: string): TreeNode {
  return {
    id: c.id,
    name: c.name,
    order: c.order,
    status: c.status,
    count: String(c[countKey] ?? '0'),
    level: 1,
    cover: typeof c.cover === 'string' ? c.cover : undefined,
    positions: [...(c.categ_position ?? [])],
    children: c.subcateg.map((s) => ({
      id: s.id,
      name: s.name,
      order: s.order,
      status: s.status,
      count: String((s as Record<string, unknown>)[countKey] ?? '0'),
      level: 2,
      positions: [],
      children: [],
    })),
  }
}

// Positions are the rows' places in the tree, from 1.
function batchOf(tree: TreeNode[]) {
  return tree.map((c, i) => ({
    id: c.id,
    name: c.name,
    order: String(i + 1),
    status: c.status,
    deleted: 0,
    subcateg: c.children.map((s, j) => ({ id: s.id, name: s.name, order: String(j + 1), status: s.status, deleted: 0 })),
  }))
}

const withCovers = (tree: TreeNode[]) => batchOf(tree).map((b, i) => ({ ...b, cover: tree[i]!.cover ?? '' }))

export const categRoutes: Record<CategModule, CategRoutes> = {
  video: {
    positions: true,
    list: async (site) => (await call('/v1/video/categ/list', { site_id: site })).categ.map((c) => node(c as never, 'video_count')),
    add: (site, e, order) => call('/v1/video/categ/add', { site_id: site, categ_order: order, categ_name: e.name, categ_status: e.status, categ_position: e.positions as never }),
    addSub: (categ, names, status, order) => call('/v1/video/subcateg/add', { categ_id: categ, subcateg_name: names, subcateg_status: status, subcateg_order: order }),
    update: (n, e) => call('/v1/video/categ/update', { categ_id: n.id, categ_name: e.name, categ_status: e.status, categ_order: n.order, categ_position: e.positions as never }),
    updateSub: (n, name, status) => call('/v1/video/subcateg/update', { subcateg_id: n.id, subcateg_name: name, subcateg_status: status, subcateg_order: n.order }),
    del: (ids) => call('/v1/video/categ/del', { categ_id: ids }),
    batch: (tree) => call('/v1/video/categ/batchupdate', { categs: batchOf(tree) }),
    rules: { add: 'content.video.categ.AddCategReq', sub: 'content.video.categ.AddSubcategReq' },
  },
  picture: {
    positions: false,
    list: async (site) => (await call('/v1/picture/categ/list', { site_id: site })).categ.map((c) => node(c as never, 'picture_count')),
    add: (site, e, order) => call('/v1/picture/categ/add', { site_id: site, categ_order: order, categ_name: e.name, categ_status: e.status }),
    addSub: (categ, names, status, order) => call('/v1/picture/subcateg/add', { categ_id: categ, subcateg_name: names, subcateg_status: status, subcateg_order: order }),
    update: (n, e) => call('/v1/picture/categ/update', { categ_id: n.id, categ_name: e.name, categ_status: e.status, categ_order: n.order, categ_cover: n.cover ?? '' }),
    updateSub: (n, name, status) => call('/v1/picture/subcateg/update', { subcateg_id: n.id, subcateg_name: name, subcateg_status: status, subcateg_order: n.order }),
    del: (ids) => call('/v1/picture/categ/del', { categ_id: ids }),
    batch: (tree) => call('/v1/picture/categ/batchupdate', { categs: withCovers(tree) }),
    rules: { add: 'content.picture.categ.AddCategReq', sub: 'content.picture.categ.AddSubcategReq' },
  },
  article: {
    positions: false,
    list: async (site) => (await call('/v1/article/categ/list', { site_id: site })).categ.map((c) => node(c as never, 'article_count')),
    add: (site, e, order) => call('/v1/article/categ/add', { site_id: site, categ_order: order, categ_name: e.name, categ_status: e.status }),
    addSub: (categ, names, status, order) => call('/v1/article/subcateg/add', { categ_id: categ, subcateg_name: names, subcateg_status: status, subcateg_order: order }),
    update: (n, e) => call('/v1/article/categ/update', { categ_id: n.id, categ_name: e.name, categ_status: e.status, categ_order: n.order, categ_cover: n.cover ?? '' }),
    updateSub: (n, name, status) => call('/v1/article/subcateg/update', { subcateg_id: n.id, subcateg_name: name, subcateg_status: status, subcateg_order: n.order }),
    del: (ids) => call('/v1/article/categ/del', { categ_id: ids }),
    batch: (tree) => call('/v1/article/categ/batchupdate', { categs: withCovers(tree) }),
    rules: { add: 'content.article.categ.AddCategReq', sub: 'content.article.categ.AddSubcategReq' },
  },
}
