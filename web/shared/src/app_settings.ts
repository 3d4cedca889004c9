// An app's settings file ("app.json" beside its index page), which the deployment may edit.
export interface AppSettings {
  name: string
  version: string
  /** The API's address; empty: the address the page came from. */
  baseURL: string
}

export async function loadAppSettings(url: string): Promise<AppSettings> {
  const fallback: AppSettings = { name: 'lumenreel', version: '', baseURL: '' }
  try {
    // Asked each time, so an edit shows at once; unchanged, the server's 304 spares the body.
    const reply = await fetch(url, { cache: 'no-cache' })
    if (!reply.ok) return fallback
    const s = (await reply.json()) as Partial<AppSettings>
    return {
      name: typeof s.name === 'string' ? s.name : fallback.name,
      version: typeof s.version === 'string' ? s.version : '',
      baseURL: typeof s.baseURL === 'string' ? s.baseURL.trim() : '',
    }
  } catch {
    return fallback
  }
}
