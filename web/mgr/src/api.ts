// The console's API client: the token of the session on every call; a 401 ends the session and
// sends the operator to sign-in, from where a new sign-in comes back to the same screen.
import { createClient, type Client, type Req, type Res, type Route } from '@lumenreel/shared/api/index'
import type { Router } from 'vue-router'
import { ElMessage } from 'element-plus'
import { forgetSignIn, session } from './session'

let client: Client | null = null

export function initApi(baseURL: string, router: Router): void {
  client = createClient({
    baseURL,
    token: () => session.token,
    onUnauthorized: (err) => {
      forgetSignIn()
      const here = router.currentRoute.value
      if (here.name !== 'login') {
        ElMessage.warning(err.message)
        void router.replace({ name: 'login', query: { redirect: here.fullPath } })
      }
    },
  })
}

export function call<R extends Route>(route: R, req?: Partial<Req<R>>): Promise<Res<R>> {
  if (!client) throw new Error('initApi was not called')
  return client.call(route, req)
}
