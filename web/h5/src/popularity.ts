// What a viewer does with a video, atlas or article, reported once per action through the
// popularity route. Opening a detail page needs no report: the detail route counts that view
// itself, so a second report would count it twice.
import { reactive, watch } from 'vue'
import { call } from './api'
import { shareAddress } from './site'
import { load, save } from './storage'

/** The module numbers of the API: 1 video, 2 atlas, 3 article. */
export type Module = 1 | 2 | 3

export interface Favourite {
  module: Module
  id: string
  name: string
  cover: string
  /** Unix milliseconds when it was added. */
  at: number
}

const favourites = reactive<Favourite[]>(load<Favourite[]>('favourites', []))
watch(favourites, () => save('favourites', favourites), { deep: true })
const liked = reactive<Record<string, true>>(load<Record<string, true>>('liked', {}))
watch(liked, () => save('liked', liked), { deep: true })

const keyOf = (module: Module, id: string) => `${module}:${id}`

type Counts = { pop_like?: string; pop_collection?: string; pop_share_count?: string }

async function report(module: Module, id: string, siteId: string, counts: Counts): Promise<void> {
  await call('/v1/app/update_popularity', { resource_id: id, module: String(module), site_id: siteId, ...counts })
}

export function favouriteList(): readonly Favourite[] {
  return favourites
}

export function isFavourite(module: Module, id: string): boolean {
  return favourites.some((f) => f.module === module && f.id === id)
}

/** Adds or removes a favourite and reports it (+1 or -1 collection); the new state. */
export async function toggleFavourite(item: Omit<Favourite, 'at'>, siteId: string): Promise<boolean> {
  const i = favourites.findIndex((f) => f.module === item.module && f.id === item.id)
  if (i >= 0) favourites.splice(i, 1)
  else favourites.unshift({ ...item, at: Date.now() })
  await report(item.module, item.id, siteId, { pop_collection: i >= 0 ? '-1' : '1' })
  return i < 0
}

export function isLiked(module: Module, id: string): boolean {
  return liked[keyOf(module, id)] === true
}

/** A like, or its withdrawal (-1), reported once; the new state. */
export async function toggleLike(module: Module, id: string, siteId: string): Promise<boolean> {
  const k = keyOf(module, id)
  const was = liked[k] === true
  if (was) delete liked[k]
  else liked[k] = true
  await report(module, id, siteId, { pop_like: was ? '-1' : '1' })
  return !was
}

/** Shares the page (the system's sheet, else the address copied) and reports one share. */
export async function share(module: Module, id: string, siteId: string, title: string): Promise<'shared' | 'copied' | 'cancelled'> {
  const url = shareAddress(location.href)
  let how: 'shared' | 'copied'
  try {
    if (navigator.share) {
      await navigator.share({ title, url })
      how = 'shared'
    } else {
      await copy(url)
      how = 'copied'
    }
  } catch {
    return 'cancelled'
  }
  await report(module, id, siteId, { pop_share_count: '1' })
  return how
}

// The clipboard API needs a secure page; an address served over plain HTTP is copied the old way.
async function copy(text: string): Promise<void> {
  if (navigator.clipboard && window.isSecureContext) return navigator.clipboard.writeText(text)
  const area = document.createElement('textarea')
  area.value = text
  area.style.position = 'fixed'
  area.style.opacity = '0'
  document.body.appendChild(area)
  area.select()
  const ok = document.execCommand('copy')
  area.remove()
  if (!ok) throw new Error('copy refused')
}
