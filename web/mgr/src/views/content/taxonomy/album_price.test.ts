import { describe, expect, it } from 'vitest'
import { albumPrices, albumPriceText } from './album_price'

describe('album price amounts', () => {
  const cases: [string, number, unknown[], number[]][] = [
    ['the list price needs none', 1, [30, 40], []],
    ['a fixed price keeps the first', 2, [30, 40], [30]],
    ['a fixed price without one is free', 2, [], [0]],
    ['a random price keeps distinct whole amounts', 3, [10, '20', 10, 2.5, -1, 'x', 0], [10, 20, 0]],
    ['amounts past 32 bits are dropped', 3, [2147483647, 2147483648], [2147483647]],
  ]
  it.each(cases)('%s', (_what, mode, amounts, want) => {
    expect(albumPrices(mode, amounts)).toEqual(want)
  })

  it('names the mode with its amounts', () => {
    expect(albumPriceText(2, [30])).toBe('固定价格 30')
    expect(albumPriceText(3, [10, 20])).toBe('随机价格 10、20')
    expect(albumPriceText(1, [])).toBe('原价')
  })
})
