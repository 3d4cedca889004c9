// An album's pricing: the mode and the coin amounts it needs. The list price leaves every member
// at its own price; a fixed price is one amount (0 is free); a random price draws one of several.
import type { Choice } from '../../../components/crud/describe'

export const albumPriceModes: Choice[] = [
  { value: 1, label: '原价' },
  { value: 2, label: '固定价格' },
  { value: 3, label: '随机价格' },
]

const maxCoins = 2147483647

/** The amounts a mode keeps: none, the first, or every distinct whole amount from 0 up. */
export function albumPrices(mode: number, amounts: readonly unknown[]): number[] {
  const whole = amounts.map(Number).filter((n) => Number.isInteger(n) && n >= 0 && n <= maxCoins)
  if (mode === 2) return [whole[0] ?? 0]
  if (mode === 3) return [...new Set(whole)]
  return []
}

/** "固定价格 30", "随机价格 10、20", "原价". */
export function albumPriceText(mode: number, amounts: readonly number[]): string {
  const name = albumPriceModes.find((m) => m.value === mode)?.label ?? String(mode)
  if (mode === 2) return `${name} ${amounts[0] ?? 0}`
  if (mode === 3 && amounts.length) return `${name} ${amounts.join('、')}`
  return name
}
