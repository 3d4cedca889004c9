// The client the design's renderers read through: the advertisements come from the one read of
// the library the site makes anyway (filtered by kind here), so the home page's blocks cost no
// extra calls for them; every other route goes to the server.
import { createClient, type Client } from '@lumenreel/shared/api/index'
import { adsOf, loadAds } from './ads'
import { site } from './site'

const server = createClient({ baseURL: '', token: () => null })

export const designClient: Client = {
  async call(route, req) {
    if (route === '/v1/app/advertising') {
      const r = (req ?? {}) as { library_id?: string; type?: string | number; limit?: number }
      if (r.library_id === site.advLib) {
        await loadAds()
        const kind = Number(r.type ?? 0)
        const all = adsOf(kind)
        const list = r.limit ? all.slice(0, r.limit) : all
        return { list, total: String(all.length) } as never
      }
    }
    return server.call(route, req)
  },
}
