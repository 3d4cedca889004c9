// One page of a list route at a time, as every list screen shows it: its rows and total, the
// page (offset, limit), the sort a table header asks for, loading, and a failure in the server's
// words. Only the reply to the latest request is shown, whatever order replies come back in.
import { ref, shallowRef } from 'vue'

export interface PageQuery {
  offset: number
  limit: number
  /** The sort key of a list route that takes one ("created_at", ...); empty: the route's own. */
  sort: string
  order: 'asc' | 'desc' | ''
}

export interface Page<T> {
  list: T[]
  total: number
}

export function usePagedList<T>(fetchPage: (q: PageQuery) => Promise<Page<T>>, limit = 20) {
  const rows = shallowRef<T[]>([])
  const total = ref(0)
  const offset = ref(0)
  const size = ref(limit)
  const sort = ref('')
  const order = ref<PageQuery['order']>('')
  const loading = ref(false)
  const failure = ref('')
  let latest = 0

  async function load(): Promise<void> {
    const mine = ++latest
    loading.value = true
    try {
      const page = await fetchPage({ offset: offset.value, limit: size.value, sort: sort.value, order: order.value })
      if (mine !== latest) return
      rows.value = page.list ?? []
      total.value = page.total ?? 0
      failure.value = ''
    } catch (e) {
      if (mine === latest) failure.value = (e as Error).message
    } finally {
      if (mine === latest) loading.value = false
    }
  }

  /** From the pager. */
  function turn(o: number, l: number): Promise<void> {
    offset.value = o
    size.value = l
    return load()
  }

  /** After the search changed: the first page. */
  function reload(): Promise<void> {
    offset.value = 0
    return load()
  }

  /** From an Element Plus table's sort-change: its column's prop is the sort key. */
  function sortBy(e: { prop?: string | null; order?: string | null }): Promise<void> {
    sort.value = e.order ? (e.prop ?? '') : ''
    order.value = e.order === 'ascending' ? 'asc' : e.order === 'descending' ? 'desc' : ''
    return reload()
  }

  /** After rows were deleted: the page before when this page has none left. */
  function afterRemove(removed = 1): Promise<void> {
    if (removed >= rows.value.length && offset.value > 0) {
      offset.value = Math.max(0, offset.value - size.value)
    }
    return load()
  }

  return { rows, total, offset, limit: size, sort, order, loading, failure, load, turn, reload, sortBy, afterRemove }
}
