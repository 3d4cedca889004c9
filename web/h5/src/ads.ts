// The advertisements of the template's library, read once per visit (one call, every kind) and
// handed out by kind and by the position they are shown at.
import { ref } from 'vue'
import type { app } from '@lumenreel/shared/api/index'
import { jumpOf } from './address'
import { call } from './api'
import { site } from './site'

export const AdKind = {
  start: 1,
  popup: 2,
  carousel: 3,
  banner: 4,
  bottom: 5,
  beforePlay: 6,
  paused: 7,
  column: 8,
} as const

/** The fixed advertising positions the site shows advertisements at. */
export const AdPlace = {
  recommend: 1001,
  hot: 1002,
  latest: 1003,
  topCategory: 1004,
  topAlbum: 1005,
  play: 1006,
  personDetail: 1007,
  atlasHome: 1008,
  atlasCategory: 1009,
  atlasList: 1010,
  articleHome: 1011,
  articleCategory: 1012,
  articleDetail: 1013,
  personPage: 1014,
} as const

const all = ref<app.Advertising[]>([])
let loading: Promise<void> | null = null

export function loadAds(): Promise<void> {
  if (site.advLib === '0' || site.advLib === '') return Promise.resolve()
  loading ??= call('/v1/app/advertising', { library_id: site.advLib, limit: 0 })
    .then((r) => {
      all.value = r.list
    })
    .catch(() => {
      // advertisements are no reason to fail a page
    })
  return loading
}

/** The stored positions: a JSON array of position numbers (or their texts). */
export function positionsOf(ad: app.Advertising): number[] {
  try {
    const v = JSON.parse(ad.show_position || '[]') as unknown
    return Array.isArray(v) ? v.map(Number).filter(Number.isFinite) : []
  } catch {
    return []
  }
}

/** The advertisements of a kind (0: every kind), in the library's order; with a place, those shown there (an
 *  advertisement without positions is shown everywhere). */
export function adsOf(kind: number, place?: number): app.Advertising[] {
  return all.value.filter((a) => {
    if (kind !== 0 && a.type !== kind) return false
    if (place === undefined) return true
    const at = positionsOf(a)
    return at.length === 0 || at.includes(place)
  })
}

export function openAd(ad: app.Advertising): void {
  openUrl(ad.jump_addr)
}

/** An advertisement's jump address: a page of this site here, an outside page in a new tab. */
export function openUrl(url: string): void {
  const jump = jumpOf(url, location.href)
  if (jump?.to === 'here') location.assign(jump.url)
  else if (jump?.to === 'outside') window.open(jump.url, '_blank', 'noopener')
}

/** A text advertisement's style: the console's JSON object of CSS-like properties. */
export function wordStyle(ad: app.Advertising): Record<string, string> {
  try {
    const v = JSON.parse(ad.word_style || '{}') as Record<string, unknown>
    const out: Record<string, string> = {}
    const allowed = ['fontSize', 'font_size', 'color', 'fontWeight', 'font_weight', 'height', 'background', 'textAlign', 'text_align', 'align']
    for (const [k, val] of Object.entries(v)) {
      if (!allowed.includes(k) || (typeof val !== 'string' && typeof val !== 'number')) continue
      const css = k === 'align' ? 'textAlign' : k.replace(/_(\w)/g, (_, c: string) => c.toUpperCase())
      out[css] = typeof val === 'number' && css !== 'fontWeight' ? `${val}px` : String(val)
    }
    return out
  } catch {
    return {}
  }
}
