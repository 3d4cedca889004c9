import { describe, expect, it } from 'vitest'
import type { Choice } from './describe'
import { selectPicked, selectShown } from './choices'

describe('a single choice with a value for none', () => {
  const areas = [{ value: '11', label: '大陆' }]
  const shown: [string, unknown, unknown, Choice[] | undefined, unknown][] = [
    ['none of a text id is empty', '0', '0', areas, undefined],
    ['none of a number is empty', 0, 0, [], undefined],
    ['none before the choices are read is empty', '0', '0', undefined, undefined],
    ['a choice carrying none is shown', '0', '0', [{ value: '0', label: '不限' }], '0'],
    ['a chosen id is shown', '11', '0', areas, '11'],
    ['a field without none shows its value', '0', undefined, areas, '0'],
  ]
  it.each(shown)('%s', (_what, value, none, choices, want) => {
    expect(selectShown(value, none, choices)).toBe(want)
  })

  const picked: [string, unknown, unknown, unknown][] = [
    ['a pick is kept', '11', '0', '11'],
    ['clearing gives none', '', '0', '0'],
    ['clearing a number field gives its none', undefined, 0, 0],
    ['clearing a field without none gives what the control gave', '', undefined, ''],
  ]
  it.each(picked)('%s', (_what, v, none, want) => {
    expect(selectPicked(v, none)).toBe(want)
  })
})
