// The editor's API client. It signs in with the console's stored token (same origin, read on
// every call, so a sign-in in the console's own window takes effect without a reload); a reply
// that refuses the token only raises `session.expired`: the design on screen stays, to be saved
// after signing in again.
import { createClient, type Client, type Req, type Res, type Route } from '@lumenreel/shared/api/index'
import { imageService, sendForm } from '@lumenreel/shared/api/form'
import { resolveAddress } from '@lumenreel/shared/address'
import { reactive } from 'vue'

const tokenKey = 'lumenreel.mgr.token'

export const session = reactive({ expired: false })

export function storedToken(): string | null {
  return localStorage.getItem(tokenKey)
}

let client: Client | null = null
let apiBase = ''
const expire = () => {
  session.expired = true
}

export function initApi(baseURL: string): Client {
  apiBase = baseURL
  client = createClient({ baseURL, token: storedToken, onUnauthorized: expire })
  return client
}

/** The server the stored picture paths are relative to (the canvas's and the fields' pictures). */
export function serverBase(): string {
  return apiBase
}

/** The image fields' uploads, with the console's token, and their previews. */
export const images = imageService(
  (path, form, progress) => sendForm({ baseURL: apiBase, token: storedToken, onUnauthorized: expire }, path, form, progress),
  (stored) => resolveAddress(stored, apiBase),
)

export function apiClient(): Client {
  if (!client) throw new Error('initApi was not called')
  return client
}

export function call<R extends Route>(route: R, req?: Partial<Req<R>>): Promise<Res<R>> {
  if (!client) throw new Error('initApi was not called')
  return client.call(route, req).then((res) => {
    session.expired = false
    return res
  })
}

/** The console's sign-in page, in a new window so that the design on screen stays. */
export const signInURL = '/mgr/login'
