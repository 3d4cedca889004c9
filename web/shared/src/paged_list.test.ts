import { describe, expect, it } from 'vitest'
import { usePagedList, type Page, type PageQuery } from './paged_list'

// A fetcher whose replies the test releases one by one, in any order.
function gate<T>() {
  const asked: { q: PageQuery; answer: (p: Page<T>) => void; fail: (e: Error) => void }[] = []
  const fetchPage = (q: PageQuery) =>
    new Promise<Page<T>>((answer, fail) => {
      asked.push({ q, answer, fail })
    })
  return { asked, fetchPage }
}

describe('usePagedList', () => {
  it('shows the latest request’s reply even when an earlier one comes back last', async () => {
    const g = gate<string>()
    const list = usePagedList(g.fetchPage, 10)
    const first = list.load()
    const second = list.turn(10, 10)
    g.asked[1]!.answer({ list: ['page 2'], total: 12 })
    await second
    g.asked[0]!.answer({ list: ['page 1'], total: 12 })
    await first
    expect(list.rows.value).toEqual(['page 2'])
    expect(list.loading.value).toBe(false)
  })

  it('keeps the rows and shows the failure in the server’s words', async () => {
    const g = gate<string>()
    const list = usePagedList(g.fetchPage, 10)
    const ok = list.load()
    g.asked[0]!.answer({ list: ['a'], total: 1 })
    await ok
    const bad = list.load()
    g.asked[1]!.fail(new Error('数据库操作失败'))
    await bad
    expect(list.failure.value).toBe('数据库操作失败')
    expect(list.rows.value).toEqual(['a'])
  })

  it('asks for the table’s sort from the first page, and forgets it when cleared', async () => {
    const g = gate<string>()
    const list = usePagedList(g.fetchPage, 20)
    list.offset.value = 40
    void list.sortBy({ prop: 'created_at', order: 'ascending' })
    expect(g.asked[0]!.q).toEqual({ offset: 0, limit: 20, sort: 'created_at', order: 'asc' })
    void list.sortBy({ prop: 'created_at', order: null })
    expect(g.asked[1]!.q).toEqual({ offset: 0, limit: 20, sort: '', order: '' })
  })

  it('goes back a page when a delete empties the last one', async () => {
    const g = gate<string>()
    const list = usePagedList(g.fetchPage, 10)
    const p = list.turn(20, 10)
    g.asked[0]!.answer({ list: ['last'], total: 21 })
    await p
    void list.afterRemove(1)
    expect(g.asked[1]!.q.offset).toBe(10)
    void list.afterRemove(0)
    expect(g.asked[2]!.q.offset).toBe(10)
  })
})
