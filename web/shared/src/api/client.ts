// The one way the apps call the server: a call names its route (the path), and the request and
// reply types follow from the generated route table. Every failure arrives as an ApiError whose
// message is fit to show: the server's own `message` when the reply carries one.
import { routes, type RouteTypes } from '../../gen/routes'

export type Route = keyof RouteTypes
export type Req<R extends Route> = RouteTypes[R]['req']
export type Res<R extends Route> = RouteTypes[R]['res']
export type { RouteTypes }

export class ApiError extends Error {
  /** The HTTP status; 0 when no reply came. */
  readonly status: number
  /** The server's reason ("INVALID_PARAMETER", ...); empty when the reply had none. */
  readonly reason: string

  constructor(status: number, reason: string, message: string) {
    super(message)
    this.name = 'ApiError'
    this.status = status
    this.reason = reason
  }
}

// Whether a failure means the operator's token is no longer accepted. Every 401 does, except an
// operation's own refusal that shares the token check's status and reason (resetting the super
// admin's password as another account): the session is still good then.
export function endsSession(err: ApiError): boolean {
  if (err.status !== 401) return false
  return err.reason !== 'AUTHENTICATION_ERROR' || err.message === '登录状态已过期'
}

export interface ClientOptions {
  /** The address the API lives at, without a trailing slash; empty: the page's own. */
  baseURL: string
  /** The operator's token, or nothing before sign-in. */
  token: () => string | null
  /** Called when a reply says the token is no longer accepted; the call still fails. */
  onUnauthorized?: (err: ApiError) => void
  fetch?: typeof fetch
}

export interface Client {
  call<R extends Route>(route: R, req?: Partial<Req<R>>): Promise<Res<R>>
}

// A GET request travels as a query string: proto field names, a list as repeated keys, an
// embedded message by dotted names. Unset and empty values are left out.
export function encodeQuery(req: object, prefix = '', out = new URLSearchParams()): URLSearchParams {
  for (const [key, value] of Object.entries(req)) {
    const name = prefix + key
    if (value === undefined || value === null || value === '') continue
    if (Array.isArray(value)) {
      for (const v of value) out.append(name, String(v))
    } else if (typeof value === 'object') {
      encodeQuery(value as object, name + '.', out)
    } else {
      out.append(name, String(value))
    }
  }
  return out
}

// What a failed reply means to the operator.
export async function errorOf(reply: Response): Promise<ApiError> {
  const text = await reply.text().catch(() => '')
  try {
    const body = JSON.parse(text) as { message?: unknown; reason?: unknown }
    if (typeof body.message === 'string' && body.message !== '') {
      return new ApiError(reply.status, typeof body.reason === 'string' ? body.reason : '', body.message)
    }
  } catch {
    // not JSON: fall through to the status
  }
  return new ApiError(reply.status, '', `请求失败（HTTP ${reply.status}）`)
}

export function createClient(opts: ClientOptions): Client {
  const doFetch = opts.fetch ?? ((input, init) => fetch(input, init))
  const base = opts.baseURL.replace(/\/+$/, '')
  return {
    async call(route, req = {}) {
      const { verb } = routes[route]
      const headers: Record<string, string> = {}
      const token = opts.token()
      if (token) headers.Authorization = `Bearer ${token}`
      let url = base + route
      let body: string | undefined
      if (verb === 'GET') {
        const query = encodeQuery(req).toString()
        if (query) url += '?' + query
      } else {
        headers['Content-Type'] = 'application/json'
        body = JSON.stringify(req)
      }
      let reply: Response
      try {
        reply = await doFetch(url, { method: verb, headers, body })
      } catch {
        throw new ApiError(0, '', '无法连接服务器，请检查网络后重试')
      }
      if (!reply.ok) {
        const err = await errorOf(reply)
        if (endsSession(err)) opts.onUnauthorized?.(err)
        throw err
      }
      try {
        return (await reply.json()) as Res<typeof route>
      } catch {
        throw new ApiError(reply.status, '', '服务器的回复无法读取')
      }
    },
  }
}
