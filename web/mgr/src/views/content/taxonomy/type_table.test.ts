import { describe, expect, it } from 'vitest'
import { moveType, typeBatch, type TypeRow } from './type_table'

// Two categories as the list route gives them: by category, then by position. Positions may
// repeat or leave gaps (adds with a position, deletes through the single route).
const row = (id: string, categ: string, order: string, status = 1): TypeRow => ({ id, name: `t${id}`, type_order: order, type_status: status, categ_id: categ, categ_name: `c${categ}`, count: '0' })
const table = [row('1', 'A', '1'), row('2', 'A', '1'), row('3', 'A', '7', 2), row('4', 'B', '2'), row('5', 'B', '9')]
const ids = (t: TypeRow[]) => t.map((r) => r.id).join(',')
const orders = (t: TypeRow[], deleted?: Set<string>) => typeBatch(t, deleted).map((b) => `${b.type_id}:${b.type_order}${b.deleted ? 'x' : ''}`).join(',')

describe('the type table', () => {
  const moves: [string, string, string, string][] = [
    ['up past its neighbour', '2', '1', '2,1,3,4,5'],
    ['down past its neighbour', '1', '2', '2,1,3,4,5'],
    ['up to a row the filter showed next to it', '3', '1', '3,1,2,4,5'],
    ['down to a row the filter showed next to it', '1', '3', '2,3,1,4,5'],
    ['the first of the second category', '5', '4', '1,2,3,5,4'],
    ['not into another category', '4', '3', '1,2,3,4,5'],
    ['not for an unknown type', '9', '1', '1,2,3,4,5'],
  ]
  it.each(moves)('moves %s', (_what, id, to, want) => {
    expect(ids(moveType(table, id, to))).toBe(want)
  })

  it('numbers each category from 1 in the order shown, keeping names and statuses', () => {
    const moved = moveType(table, '3', '1')
    expect(orders(moved)).toBe('3:1,1:2,2:3,4:1,5:2')
    expect(typeBatch(moved)[0]).toEqual({ type_id: '3', type_name: 't3', type_status: 2, type_order: '1', deleted: 0 })
  })

  it('marks deleted types and closes their gap', () => {
    expect(orders(table, new Set(['1', '4']))).toBe('1:1x,2:1,3:2,4:2x,5:1')
  })

  it('gives a deleted type a position the route accepts', () => {
    expect(orders([row('6', 'C', '0'), row('7', 'C', '0')], new Set(['6']))).toBe('6:1x,7:1')
  })

  it('leaves the table it was given as it was', () => {
    const before = ids(table)
    moveType(table, '5', '4')
    expect(ids(table)).toBe(before)
  })
})
