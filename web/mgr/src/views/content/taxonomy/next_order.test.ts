import { describe, expect, it } from 'vitest'
import { nextOrder } from './next_order'

describe('the position of a new category', () => {
  it.each([
    ['an empty level', [], '1'],
    ['after the highest, not after the count', [{ order: '3' }, { order: '9' }, { order: '2' }], '10'],
    ['a level never ordered (all 0)', [{ order: '0' }, { order: '0' }], '1'],
    ['positions as the API writes them (64-bit texts)', [{ order: '41' }, { order: '' }], '42'],
  ])('%s', (_, level, next) => expect(nextOrder(level)).toBe(next))
})
