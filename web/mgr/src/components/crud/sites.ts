// The site a catalogue screen works on: most content routes take one. Read once per console
// session and kept per browser (across screens and reloads), so moving between screens keeps the
// site. A browser without a choice starts on the first enabled site in the operators' order: the
// list's own order puts a newly added site, often an empty and disabled one, first.
import { computed, ref } from 'vue'
import type { content } from '@lumenreel/shared/api/index'
import { call } from '../../api'

const key = 'lumenreel.mgr.site'
export const sites = ref<content.site.Site[]>([])
export const currentSite = ref<string>(localStorage.getItem(key) ?? '')
/** The list has been read at least once (an empty list then means there is no site yet). */
export const sitesRead = ref(false)
export const siteFailure = ref('')
let loading: Promise<void> | null = null

/**
 * The chosen site once the list has confirmed it; '' before that and while there is none. The
 * stored choice may name a site that is gone (or one of another server on this address), so
 * screens wait for this rather than read `currentSite`.
 */
export const readySite = computed(() => (sitesRead.value && sites.value.some((s) => s.site_id === currentSite.value) ? currentSite.value : ''))

export function chooseSite(id: string): void {
  currentSite.value = id
  localStorage.setItem(key, id)
}

/** The first enabled site of the list (as the server orders it), else the first; '' for none. */
export function firstSite(list: readonly content.site.Site[]): string {
  return (list.find((s) => s.site_status === 1) ?? list[0])?.site_id ?? ''
}

/** Another site than `except` holding content by `count`, with how much; the first such. */
export function siteWithContent(count: (s: content.site.Site) => number, except: string): { site: content.site.Site; count: number } | null {
  const s = sites.value.find((x) => x.site_id !== except && count(x) > 0)
  return s ? { site: s, count: count(s) } : null
}

/** The sites, read again when `fresh` (after a site was added, renamed or deleted). */
export function loadSites(fresh = false): Promise<void> {
  if (loading && !fresh) return loading
  loading = call('/v1/site/list', { offset: 0, limit: 500 }).then((res) => {
    sites.value = res.sites ?? []
    sitesRead.value = true
    siteFailure.value = ''
    // No choice yet, or one that is gone: the first enabled site (the only one, when there is one).
    if (!sites.value.some((s) => s.site_id === currentSite.value)) chooseSite(firstSite(sites.value))
  })
  loading.catch((e: Error) => {
    loading = null
    siteFailure.value = e.message
  })
  return loading
}
