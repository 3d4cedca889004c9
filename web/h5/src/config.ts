// The deployment's settings file "lib/config/config.json", read once at start. The file ships
// with every value a placeholder of its own name ("{{APP_NAME}}"); a value still holding one, or
// missing, falls back: the name to the template's, no logo, no version.
export interface SiteConfig {
  appName: string
  logo: string
  versionName: string
  appId: string
  domains: string
  /** The address of the visitor-address script the deployment may add; empty: none is loaded. */
  ipScript: string
}

const placeholder = /^\{\{\s*[A-Z_]+\s*\}\}$/

export function settingValue(raw: unknown): string {
  if (typeof raw !== 'string') return ''
  const v = raw.trim()
  return placeholder.test(v) ? '' : v
}

export function readConfig(doc: unknown): SiteConfig {
  const o = (doc && typeof doc === 'object' ? doc : {}) as Record<string, unknown>
  return {
    appName: settingValue(o.APP_NAME),
    logo: settingValue(o.LOGO),
    versionName: settingValue(o.VERSION_NAME),
    appId: settingValue(o.APP_ID),
    domains: settingValue(o.DOMAINS),
    ipScript: settingValue(o.IP_SCRIPT),
  }
}

export async function loadConfig(url: string): Promise<SiteConfig> {
  try {
    // Asked each time, so an edit shows at once; unchanged, the server's 304 spares the body.
    const reply = await fetch(url, { cache: 'no-cache' })
    return readConfig(reply.ok ? await reply.json() : {})
  } catch {
    return readConfig({})
  }
}
