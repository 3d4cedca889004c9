// The enabled custom set brands the console: its title ends every page title and its icon is the
// browser's icon. Without an enabled set the console keeps its own name and icon.
import { reactive } from 'vue'
import type { system } from '@lumenreel/shared/api/index'
import { apiURL, call } from './api'

const ownTitle = 'lumenreel 管理后台'
const ownIcon = `${import.meta.env.BASE_URL}favicon.svg`
const brand = reactive({ title: '', icon: '', loaded: false, page: '' })

/** The document title of a screen. */
export function pageTitle(screen: string): string {
  brand.page = screen
  return `${screen} · ${brand.title || ownTitle}`
}

function apply(): void {
  document.title = `${brand.page} · ${brand.title || ownTitle}`
  let link = document.querySelector<HTMLLinkElement>('link[rel="icon"]')
  if (!link) {
    link = document.createElement('link')
    link.rel = 'icon'
    document.head.appendChild(link)
  }
  link.removeAttribute('type')
  link.href = brand.icon ? apiURL(brand.icon) : ownIcon
}

/** Brands the console after the given sets (a list just read). */
export function brandWith(sets: readonly system.UpdateCustomSetReq[]): void {
  const on = sets.find((s) => s.status === 1)
  brand.title = on?.title ?? ''
  brand.icon = on?.icon ?? ''
  brand.loaded = true
  apply()
}

/** Reads the enabled set once per visit. */
export async function loadBranding(): Promise<void> {
  if (brand.loaded) return
  brand.loaded = true
  try {
    brandWith((await call('/v1/system/custom_set/list')).list)
  } catch {
    // The console's own name stays; a later screen change tries again.
    brand.loaded = false
  }
}
