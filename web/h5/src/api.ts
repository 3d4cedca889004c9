// The site's API client: the public routes need no token; the API lives where the page came from.
import { createClient, type Req, type Res, type Route } from '@lumenreel/shared/api/index'
import { resolveAddress } from '@lumenreel/shared/address'

const client = createClient({ baseURL: '', token: () => null })

export function call<R extends Route>(route: R, req?: Partial<Req<R>>): Promise<Res<R>> {
  return client.call(route, req)
}

// An address the API hands out for a picture or a video: full addresses stay, paths the server
// serves itself ("resource/images/...", uploads) are taken from the page's origin.
export function assetUrl(path: string | null | undefined): string {
  return resolveAddress(path)
}

export function errorText(e: unknown): string {
  return e instanceof Error ? e.message : String(e)
}
