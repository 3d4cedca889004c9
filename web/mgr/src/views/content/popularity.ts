// The popularity an operator adds to an item by hand: the compensation switch, extra stars and
// the extra counts, the same fields for every kind of item.
import type { Field } from '../../components/crud/describe'

export const onOff = [
  { value: 1, label: '开启' },
  { value: 2, label: '关闭' },
]

/** The fields of prefix `p` (`video`, `person`, …); `afterStars` stand between the stars and the counts. */
export function popularityFields(p: string, group: string, counts: ReadonlyArray<readonly [string, string]>, afterStars: Field[] = []): Field[] {
  return [
    { key: `${p}_pop_compensated`, label: '人气补偿', kind: 'radio', choices: onOff, group },
    { key: `${p}_pop_add_star`, label: '追加星级', kind: 'number', step: 0.1, precision: 1, min: 0, max: 5, group, hint: '0 到 5 星' },
    ...afterStars,
    ...counts.map(([c, label]): Field => ({ key: `${p}_pop_add_${c}`, label, kind: 'number', min: 0, group })),
  ]
}

/** The counts of a person and of a role. */
export const personCounts = [
  ['total', '追加总人气'],
  ['day', '追加日人气'],
  ['week', '追加周人气'],
  ['month', '追加月人气'],
  ['view', '追加浏览'],
  ['like', '追加点赞'],
  ['dislike', '追加踩'],
] as const
