// The console's API client: the token of the session on every call; a 401 ends the session and
// sends the operator to sign-in, from where a new sign-in comes back to the same screen.
import { createClient, ApiError, type Client, type Req, type Res, type Route } from '@lumenreel/shared/api/index'
import { resolveAddress } from '@lumenreel/shared/address'
import { imageService, sendForm } from '@lumenreel/shared/api/form'
import type { AppSettings } from '@lumenreel/shared/app_settings'
import type { Router } from 'vue-router'
import { ElMessage } from 'element-plus'
import { forgetSignIn, session } from './session'

let apiBase = ''
let unauthorized: (err: ApiError) => void = () => {}
// The settings file is read while the first screen is drawn: the calls wait for it, the screen
// does not (a repeat visit would otherwise paint one round trip later).
let client: Promise<Client> | null = null

export function initApi(settings: Promise<AppSettings>, router: Router): void {
  unauthorized = (err) => {
    forgetSignIn()
    const here = router.currentRoute.value
    if (here.name !== 'login') {
      ElMessage.warning(err.message)
      void router.replace({ name: 'login', query: { redirect: here.fullPath } })
    }
  }
  client = settings.then(({ baseURL }) => {
    apiBase = baseURL.replace(/\/+$/, '')
    return createClient({ baseURL, token: () => session.token, onUnauthorized: (err) => unauthorized(err) })
  })
}

function connected(): Promise<Client> {
  if (!client) throw new Error('initApi was not called')
  return client
}

/** The address of a server path (a template download, a stored image). */
export function apiURL(path: string): string {
  return resolveAddress(path, apiBase)
}

/**
 * A multipart form to one of the plain endpoints (image uploads, spreadsheet imports), with the
 * session's token; `progress` hears the share sent (0 to 1). Fails as `call` does.
 */
export async function postForm<T>(path: string, form: FormData, progress?: (share: number) => void): Promise<T> {
  await connected()
  return sendForm<T>({ baseURL: apiBase, token: () => session.token, onUnauthorized: (err) => unauthorized(err) }, path, form, progress)
}

/** The image fields' uploads and previews. */
export const images = imageService(postForm, apiURL)

export async function call<R extends Route>(route: R, req?: Partial<Req<R>>): Promise<Res<R>> {
  return (await connected()).call(route, req)
}
