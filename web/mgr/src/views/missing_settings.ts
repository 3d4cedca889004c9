// The four setting documents the first page counts, and which of them are missing. A document
// never saved reads as the server's defaults: empty for three of them, while the image upload
// document has non-empty defaults, so it is named when the count says more are missing than the
// empty documents show.
import type { Route } from '@lumenreel/shared/api/index'

export interface CountedSetting {
  label: string
  tab: string
  route: Route
  emptyWhenUnset: boolean
}

export const countedSettings: readonly CountedSetting[] = [
  { label: '基础设置', tab: 'base', route: '/v1/system/base/get', emptyWhenUnset: true },
  { label: '图片上传', tab: 'image', route: '/v1/system/image_set/get', emptyWhenUnset: false },
  { label: '图片域名', tab: 'image-domain', route: '/v1/system/img_domain_set/get', emptyWhenUnset: true },
  { label: '影片资料接口', tab: 'movie', route: '/v1/system/get_movie_set/get', emptyWhenUnset: true },
]

/** Whether a document holds nothing but zero values. */
export function isBlank(doc: unknown): boolean {
  if (doc === null || doc === undefined || doc === '' || doc === 0 || doc === false || doc === '0') return true
  if (Array.isArray(doc)) return doc.length === 0
  if (typeof doc === 'object') return Object.values(doc as Record<string, unknown>).every(isBlank)
  return false
}

/** The settings to name for `missing` unset documents, given each document as read (undefined: unread). */
export function missingSettings(missing: number, docs: readonly unknown[]): CountedSetting[] {
  if (missing <= 0) return []
  if (missing >= countedSettings.length) return [...countedSettings]
  const named = countedSettings.filter((s, i) => s.emptyWhenUnset && docs[i] !== undefined && isBlank(docs[i]))
  for (const s of countedSettings) {
    if (named.length >= missing) break
    if (!s.emptyWhenUnset && !named.includes(s)) named.push(s)
  }
  return countedSettings.filter((s) => named.includes(s)).slice(0, missing)
}
