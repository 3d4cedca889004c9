// The choices of a template's form: the sites whose content it shows and the advertising
// libraries it takes its advertisements from.
import { call } from '../../api'
import type { Choice } from '../../components/crud/describe'

export const templateTypes: Choice[] = [
  { value: 1, label: '移动端' },
  { value: 2, label: 'PC 端' },
]
export const publishStates: Choice[] = [
  { value: 1, label: '未发布' },
  { value: 2, label: '已发布' },
]

export async function siteChoices(): Promise<Choice[]> {
  const none = { value: '0', label: '不使用' }
  return [none, ...((await call('/v1/site/list', { offset: 0, limit: 500 })).sites ?? []).map((s) => ({ value: s.site_id, label: s.site_name }))]
}

export async function libraryChoices(): Promise<Choice[]> {
  const none = { value: '0', label: '不使用' }
  return [none, ...((await call('/v1/advertising/library/list', { Offset: 0, Limit: 0 })).list ?? []).map((l) => ({ value: l.id, label: l.name }))]
}
