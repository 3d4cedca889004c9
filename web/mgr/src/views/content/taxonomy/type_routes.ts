// The type routes of the three modules, which share one shape: the site's types under their
// categories, the enabled types of one category for pickers, add, edit, delete, and the batch
// write of the whole type table (names, positions, statuses, deletions in one transaction).
import { commaText } from '@lumenreel/shared/format'
import { call } from '../../../api'
import type { Choice } from '../../../components/crud/describe'
import type { CategModule } from './categ_routes'
import type { TypeBatchRow, TypeRow } from './type_table'

export interface TypeEdit {
  type_id: string
  categ_id: string
  type_name: string
  type_status: number
  type_order: string
}

export interface TypeRoutes {
  /** The site's types (enabled and disabled), each category's in their order. */
  list: (site: string, filters?: Record<string, string | number>) => Promise<TypeRow[]>
  /** The enabled types of one category, as a picker offers them. */
  pick: (categ: string) => Promise<Choice[]>
  add: (e: TypeEdit, site: string) => Promise<unknown>
  /** Name and status; the single update never writes a position. */
  update: (e: TypeEdit) => Promise<unknown>
  batch: (rows: TypeBatchRow[]) => Promise<unknown>
  rules: { add: `content.${CategModule}.type.AddTypeReq`; edit: `content.${CategModule}.type.UpdateTypeReq` }
}

interface AnyCategType {
  name: string
  type: ({ id: string; name: string; type_order: string; type_status: number; categ_id: string } & Record<string, unknown>)[]
}

// The tree flattened into the table's rows; each module names its count field after itself
// (type_video_count, ...).
function rowsOf(categs: AnyCategType[], countKey: string): TypeRow[] {
  return categs.flatMap((c) =>
    c.type.map((t) => ({ id: t.id, name: t.name, type_order: t.type_order, type_status: t.type_status, categ_id: t.categ_id, categ_name: c.name, count: String(t[countKey] ?? '0') })),
  )
}

// The three modules' routes differ only in the module's name.
function routesOf(m: CategModule): TypeRoutes {
  return {
    list: async (site, f = {}) => rowsOf((await call(`/v1/${m}/type/list`, { site_id: site, ...f })).categ as never, `type_${m}_count`),
    pick: async (categ) => (await call(`/v1/${m}/type`, { categ_id: categ })).types.map((t) => ({ value: t.type_id, label: t.type_name })),
    add: (e, site) => call(`/v1/${m}/type/add`, { categ_id: e.categ_id, type_name: commaText(e.type_name), type_status: e.type_status, site_id: site }),
    // The position goes back as shown: the route does not write it.
    update: (e) => call(`/v1/${m}/type/update`, { type_id: e.type_id, type_name: e.type_name, type_status: e.type_status, type_order: e.type_order }),
    batch: (rows) => call(`/v1/${m}/type/batchupdate`, { types: rows }),
    rules: { add: `content.${m}.type.AddTypeReq`, edit: `content.${m}.type.UpdateTypeReq` },
  }
}

export const typeRoutes: Record<CategModule, TypeRoutes> = { video: routesOf('video'), picture: routesOf('picture'), article: routesOf('article') }
