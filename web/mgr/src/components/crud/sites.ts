// The site a catalogue screen works on: most content routes take one. Read once per console
// session and kept across screens (and reloads), so moving between screens keeps the site.
import { ref } from 'vue'
import type { content } from '@lumenreel/shared/api/index'
import { call } from '../../api'

const key = 'lumenreel.mgr.site'
export const sites = ref<content.site.Site[]>([])
export const currentSite = ref<string>(localStorage.getItem(key) ?? '')
let loading: Promise<void> | null = null

export function chooseSite(id: string): void {
  currentSite.value = id
  localStorage.setItem(key, id)
}

/** The sites, read again when `fresh` (after a site was added, renamed or deleted). */
export function loadSites(fresh = false): Promise<void> {
  if (loading && !fresh) return loading
  loading = call('/v1/site/list', { offset: 0, limit: 500 }).then((res) => {
    sites.value = res.sites ?? []
    if (!sites.value.some((s) => s.site_id === currentSite.value)) chooseSite(sites.value[0]?.site_id ?? '')
  })
  loading.catch(() => (loading = null))
  return loading
}
