// The signed-in operator, kept in the browser's local storage so that a reload stays signed in.
import { reactive } from 'vue'
import type { admin } from '@lumenreel/shared/api/index'

const tokenKey = 'lumenreel.mgr.token'
const accountKey = 'lumenreel.mgr.account'

export interface Account {
  admin_id: string
  user_name: string
  role: string
}

function readAccount(): Account | null {
  try {
    const a = JSON.parse(localStorage.getItem(accountKey) ?? 'null') as Account | null
    return a && typeof a.user_name === 'string' ? a : null
  } catch {
    return null
  }
}

export const session = reactive({
  token: localStorage.getItem(tokenKey),
  account: readAccount(),
})

export function signedIn(): boolean {
  return !!session.token
}

export function keepSignIn(res: admin.LoginRes): void {
  const a = res.admin
  session.token = res.token
  session.account = { admin_id: a?.admin_id ?? '', user_name: a?.user_name ?? '', role: a?.role ?? '' }
  localStorage.setItem(tokenKey, res.token)
  localStorage.setItem(accountKey, JSON.stringify(session.account))
}

export function forgetSignIn(): void {
  session.token = null
  session.account = null
  localStorage.removeItem(tokenKey)
  localStorage.removeItem(accountKey)
}
