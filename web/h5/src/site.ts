// The site as the deployment set it up: the settings file, and the published page template the
// operator designed, which names the content sites and the advertising library. The template is
// chosen by the address ("/h5/?template=ID", as the app's package opens the site) and remembered
// for the next visit.
import { reactive } from 'vue'
import type { app } from '@lumenreel/shared/api/index'
import { call, errorText } from './api'
import { loadConfig, type SiteConfig } from './config'
import { load, save } from './storage'

export interface Site {
  ready: boolean
  error: string
  config: SiteConfig
  template: app.Template | null
  /** The shown name: the settings file's, else the template's. */
  name: string
  videoSite: string
  articleSite: string
  pictureSite: string
  advLib: string
}

export const site = reactive<Site>({
  ready: false,
  error: '',
  config: { appName: '', logo: '', versionName: '', appId: '', domains: '', ipScript: '' },
  template: null,
  name: '',
  videoSite: '0',
  articleSite: '0',
  pictureSite: '0',
  advLib: '0',
})

// What the address lacks and where an operator finds a working one.
const noTemplate =
  '站点尚未设置页面模板：请从应用入口打开，或在地址后加上 ?template=模板ID（管理后台「模板管理」列表中的「在 H5 中打开」给出地址）'

export function templateIdFrom(search: string, remembered: string): string {
  const asked = new URLSearchParams(search).get('template')?.trim() ?? ''
  return /^[1-9][0-9]*$/.test(asked) ? asked : remembered
}

// The address a viewer hands on names the template the page came from: whoever opens it has no
// template remembered and would otherwise meet a site that does not know what to show.
export function shareAddress(href: string): string {
  const u = new URL(href)
  if (site.template) u.searchParams.set('template', site.template.id)
  return u.toString()
}

export async function startSite(): Promise<void> {
  const id = templateIdFrom(location.search, load<string>('template', ''))
  const template = id === '' ? null : call('/v1/app/template', { id }).catch((e: unknown) => new Error(errorText(e)))
  const config = await loadConfig(import.meta.env.BASE_URL + 'lib/config/config.json')
  site.config = config
  if (template === null) {
    site.error = noTemplate
    site.name = config.appName || 'lumenreel'
    site.ready = true
    return
  }
  const t = await template
  if (t instanceof Error) {
    site.error = t.message
    site.name = config.appName || 'lumenreel'
  } else {
    save('template', id)
    site.template = t
    site.videoSite = t.video_site_id
    site.articleSite = t.article_site_id
    site.pictureSite = t.picture_site_id
    site.advLib = t.adv_lib_id
    site.name = config.appName || t.name
  }
  document.title = site.name
  if (config.ipScript) loadIpScript(config.ipScript)
  site.ready = true
}

// The visitor-address script of the deployment, only when its address is configured; the address
// it reports is kept for later.
function loadIpScript(src: string): void {
  const s = document.createElement('script')
  s.src = src
  s.async = true
  s.onload = () => {
    const w = window as unknown as { returnCitySN?: { cip?: string } }
    if (w.returnCitySN?.cip) save('visitor_ip', w.returnCitySN.cip)
  }
  document.head.appendChild(s)
}
