// The collection contract's numbered values as the console names them.
export type Options = { value: number; label: string }[]

export const resourceTypes: Options = [
  { value: 1, label: '种子资源' },
  { value: 2, label: '外部资源' },
]
export const contentTypes: Options = [
  { value: 1, label: '影片' },
  { value: 2, label: '图集' },
  { value: 3, label: '文章' },
]
export const fileKinds: Options = [
  { value: 1, label: 'P2P' },
  { value: 2, label: 'MP4' },
  { value: 3, label: 'M3U8' },
]
export const dataHandlings: Options = [
  { value: 1, label: '新增并更新' },
  { value: 2, label: '只新增' },
  { value: 3, label: '只更新' },
]
export const interfaceTypes: Options = [
  { value: 1, label: 'XML' },
  { value: 2, label: 'JSON' },
]
export const onOff: Options = [
  { value: 1, label: '启用' },
  { value: 2, label: '禁用' },
]
export const sourceStatuses: Options = [
  { value: 1, label: '启用' },
  { value: 2, label: '禁用' },
  { value: 3, label: '采集中' },
]
export const timeTypes: Options = [
  { value: 0, label: '全部' },
  { value: 1, label: '今日更新' },
  { value: 2, label: '本周更新' },
]
export const distributeTypes: Options = [
  { value: 1, label: '直接上架' },
  { value: 2, label: '先隐藏' },
]
export const priceSets: Options = [
  { value: 1, label: '免费' },
  { value: 2, label: '固定价格' },
  { value: 3, label: '随机价格' },
]
export const taskScopes: Options = [
  { value: 1, label: '今日更新' },
  { value: 2, label: '本周更新' },
  { value: 3, label: '本月更新' },
  { value: 4, label: '全部' },
]
export const taskRules: Options = [
  { value: 1, label: '每天' },
  { value: 2, label: '每周指定日' },
  { value: 3, label: '每月指定日' },
]
export const weekDays: Options = [
  { value: 1, label: '周一' },
  { value: 2, label: '周二' },
  { value: 3, label: '周三' },
  { value: 4, label: '周四' },
  { value: 5, label: '周五' },
  { value: 6, label: '周六' },
  { value: 7, label: '周日' },
]
export const monthDays: Options = Array.from({ length: 31 }, (_, i) => ({ value: i + 1, label: `${i + 1} 日` }))

export function labelOf(options: Options, value: number): string {
  return options.find((o) => o.value === value)?.label ?? String(value)
}

/** The day list of a task ("1,3,5") as numbers, and back; the server reads it as one field. */
export function readDays(text: string): number[] {
  return text
    .split(',')
    .map((s) => s.trim())
    .filter((s) => /^\d+$/.test(s))
    .map(Number)
}
export function writeDays(days: number[]): string {
  return [...new Set(days)].sort((a, b) => a - b).join(',')
}
