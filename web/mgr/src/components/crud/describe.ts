// What a catalogue screen is made of, described rather than written out: its columns, filters,
// form fields and the routes behind list, add, update, delete and status. CrudScreen renders a
// description; a screen file is little more than one.
import type { Component } from 'vue'
import type { content } from '@lumenreel/shared/api/index'
import type { Page, PageQuery } from '@lumenreel/shared/paged_list'
import type { RuledMessage } from '@lumenreel/shared/form_rules'

export interface Choice {
  value: number | string
  label: string
}
/** A fixed list, or one read from the server for the screen's site. */
export type Choices = Choice[] | ((site: string) => Promise<Choice[]>)

export interface Column<Row> {
  /** The row's field; also the route's sort key when `sortable`. */
  prop: string
  label: string
  width?: number
  minWidth?: number
  sortable?: boolean
  /** The route's sort key when it is not the prop ("popularity"). */
  sortKey?: string
  /**
   * time: Unix seconds in local time; image: a stored path or address; choice: a choice's label;
   * id: an identifier, never cut short (see `idColumn`).
   */
  show?: 'text' | 'time' | 'image' | 'choice' | 'id'
  choices?: Choice[]
  text?: (row: Row) => string
}

export interface Filter {
  key: string
  label: string
  kind: 'text' | 'select'
  choices?: Choices
  /** Filters whose choices depend on this one's value (a category's sub-categories). */
  dependsOn?: string
  choicesFor?: (parent: string | number, site: string) => Promise<Choice[]>
}

export interface Field {
  key: string
  label: string
  kind: 'text' | 'textarea' | 'number' | 'select' | 'multiselect' | 'radio' | 'checks' | 'image' | 'date' | 'custom'
  choices?: Choices
  placeholder?: string
  /** Shown only in the add form or only in the edit form. */
  only?: 'add' | 'edit'
  /** Set when the item is added, shown but fixed afterwards. */
  fixed?: boolean
  /** number: the step and the digits kept. */
  step?: number
  precision?: number
  min?: number
  max?: number
  /** image: the upload folder (the common ImgType). */
  imgType?: number
  /** custom: a component taking v-model (and `site`, the whole `form`, and `props`). */
  component?: Component
  props?: Record<string, unknown>
  /** The tab the field sits on in a long form. */
  group?: string
  hint?: string
  /** The field counts as required although the contract gives it no rule. */
  required?: boolean
  /** select: the value meaning "nothing chosen" (an id field's '0'), shown empty. */
  none?: string | number
  /** Shown only while the form's values say so (an image field while 本站 is chosen). */
  when?: (form: Record<string, unknown>) => boolean
}

export interface ListQuery extends PageQuery {
  /** The chosen site's id ('' when the screen is not by site). */
  site: string
  filters: Record<string, string | number>
}

export interface RowAction<Row> {
  label: string
  run: (row: Row) => void | Promise<void>
  danger?: boolean
  when?: (row: Row) => boolean
}

export interface FormDesc<Row, Form extends object> {
  fields: Field[]
  /** The request messages whose contract rules the form checks. */
  addRules?: RuledMessage
  editRules?: RuledMessage
  blank: (site: string) => Form
  /** Values a new form starts with that must be read first (the only choice there is); a
   *  failure leaves the blank form. */
  prefill?: () => Promise<Partial<Form>>
  /** The edit form of a row (may read the detail route). */
  fromRow: (row: Row) => Form | Promise<Form>
  add?: (form: Form, site: string) => Promise<unknown>
  update?: (form: Form, row: Row) => Promise<unknown>
  /** Whether a row offers 编辑; every row when left out. */
  editable?: (row: Row) => boolean
  width?: string
}

/** What a screen can do with its form from outside (CrudForm's exposed methods). */
export interface FormHandle<Row, Form> {
  openAdd: () => Promise<void>
  openEdit: (row: Row) => Promise<void>
  /** Sets fields of the open form (a lookup that fills it). */
  fill: (values: Partial<Form>) => void
}

export interface ScreenDesc<Row, Form extends object = Record<string, unknown>> {
  title: string
  /** What one item is called: "站点" gives "新增站点", "删除站点". */
  noun: string
  rowKey: keyof Row & string
  nameOf: (row: Row) => string
  /** The list and forms belong to one site, chosen above the list. */
  bySite?: boolean
  /** How many rows of this list a site holds, by the site list's counts: an empty list names a
   *  site that has some. */
  siteCount?: (site: content.site.Site) => number
  /** The list route pages (offset, limit); otherwise it answers every row at once. */
  paged?: boolean
  columns: Column<Row>[]
  filters?: Filter[]
  list: (q: ListQuery) => Promise<Page<Row>>
  form?: FormDesc<Row, Form>
  /** The delete route; several ids at once make the batch delete. */
  remove?: (ids: string[]) => Promise<unknown>
  batchRemove?: boolean
  /** What the server requires before it deletes, said in the question. */
  removeNote?: (rows: Row[]) => string
  /** Why the server will refuse to delete these rows as they stand; the delete is then not offered. */
  removeRefusal?: (rows: Row[]) => string
  /** The kind the status route takes for these items and the row's status field. */
  status?: { kind: number; prop: keyof Row & string }
  /** The labels of the buttons that the `actions` slot adds, for the width of the column. */
  slotActions?: string[]
  actions?: RowAction<Row>[]
  /**
   * Manual order: the row's position field and the move route. The list shows rows in their
   * order; "上移"/"下移" move a row to its neighbour's position (`to` is the neighbour). With
   * `group`, rows move only among those sharing that field's value (types within a category).
   */
  order?: { prop: keyof Row & string; group?: keyof Row & string; move: (row: Row, position: string, to: Row) => Promise<unknown> }
}

/** A route that answers every row at once, as the one page its screen shows. */
export function allRows<Row>(rows: Row[]): Page<Row> {
  return { list: rows, total: rows.length }
}

/** The identifier column: wide enough for the ten digits of a drawn id. */
export function idColumn<Row>(prop: keyof Row & string): Column<Row> {
  return { prop, label: 'ID', width: 112, show: 'id' }
}

/** The popularity column, sorted by the list route's "popularity" key. */
export function popularityColumn<Row>(prop: keyof Row & string): Column<Row> {
  return { prop, label: '人气', width: 90, sortable: true, sortKey: 'popularity' }
}

/** The request of a paged, sorted list route by site: the page, its sort, the site and the filters. */
export function siteQuery({ offset, limit, sort, order, site, filters }: ListQuery) {
  return { offset, limit, sort, order, site_id: site, ...filters }
}

export const statusChoices: Choice[] = [
  { value: 1, label: '启用' },
  { value: 2, label: '禁用' },
]

/** The filters of a list whose items carry a `name` and a `status`. */
export const nameStatusFilters: Filter[] = [
  { key: 'name', label: '名称', kind: 'text' },
  { key: 'status', label: '状态', kind: 'select', choices: statusChoices },
]

/** The row buttons "启用" (status 1) and "禁用" (status 2), each shown while the row is in the other. */
export function onOffActions<Row extends { status: number }>(
  act: (what: () => Promise<unknown>, done: string) => Promise<unknown>,
  send: (row: Row, status: 1 | 2) => Promise<unknown>,
): RowAction<Row>[] {
  const run = (status: 1 | 2) => async (row: Row) => void (await act(() => send(row, status), status === 1 ? '已启用' : '已禁用'))
  return [
    { label: '启用', when: (r) => r.status !== 1, run: run(1) },
    { label: '禁用', when: (r) => r.status === 1, run: run(2) },
  ]
}

/** Identity for a description, so its row and form types are inferred and checked. */
export function describe<Row, Form extends object>(d: ScreenDesc<Row, Form>): ScreenDesc<Row, Form> {
  return d
}
