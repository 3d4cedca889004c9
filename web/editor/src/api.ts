// The editor's API client. It signs in with the console's stored token (same origin, read on
// every call, so a sign-in in the console's own window takes effect without a reload); a reply
// that refuses the token only raises `session.expired`: the design on screen stays, to be saved
// after signing in again.
import { createClient, type Client, type Req, type Res, type Route } from '@lumenreel/shared/api/index'
import { reactive } from 'vue'

const tokenKey = 'lumenreel.mgr.token'

export const session = reactive({ expired: false })

export function storedToken(): string | null {
  return localStorage.getItem(tokenKey)
}

let client: Client | null = null

export function initApi(baseURL: string): Client {
  client = createClient({
    baseURL,
    token: storedToken,
    onUnauthorized: () => {
      session.expired = true
    },
  })
  return client
}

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
