import { describe, expect, it, vi } from 'vitest'
import { routes } from '../../gen/routes'
import { ApiError, createClient, encodeQuery } from './client'

type Seen = { url: string; init: RequestInit }

function fakeServer(status: number, body: string, seen: Seen[] = []): typeof fetch {
  return (async (url: string, init: RequestInit) => {
    seen.push({ url, init })
    return new Response(body, { status })
  }) as unknown as typeof fetch
}

describe('route table', () => {
  it('carries the verb and operation of the contract', () => {
    expect(routes['/v1/admin/login']).toEqual({ verb: 'POST', op: 'AdminSrv.AdminLogin' })
    expect(routes['/v1/admin/login/code']).toEqual({ verb: 'GET', op: 'AdminSrv.GetVerificationCode' })
    expect(routes['/v1/common/first_page/info'].verb).toBe('GET')
  })
})

describe('client', () => {
  it('sends a GET as a query string and a POST as JSON, with the token', async () => {
    const seen: Seen[] = []
    const client = createClient({ baseURL: 'http://h:1/', token: () => 'tk', fetch: fakeServer(200, '{}', seen) })
    await client.call('/v1/admin/list', { offset: 20, limit: 10 })
    await client.call('/v1/admin/add', { user_name: 'ops_1', status: 1 })
    expect(seen[0]!.url).toBe('http://h:1/v1/admin/list?offset=20&limit=10')
    expect(seen[0]!.init.method).toBe('GET')
    expect(seen[0]!.init.body).toBeUndefined()
    expect(seen[1]!.url).toBe('http://h:1/v1/admin/add')
    expect(seen[1]!.init.method).toBe('POST')
    expect(JSON.parse(String(seen[1]!.init.body))).toEqual({ user_name: 'ops_1', status: 1 })
    for (const s of seen) expect((s.init.headers as Record<string, string>).Authorization).toBe('Bearer tk')
  })

  it('sends no token before sign-in', async () => {
    const seen: Seen[] = []
    const client = createClient({ baseURL: '', token: () => null, fetch: fakeServer(200, '{}', seen) })
    await client.call('/v1/admin/login/code')
    expect(seen[0]!.url).toBe('/v1/admin/login/code')
    expect((seen[0]!.init.headers as Record<string, string>).Authorization).toBeUndefined()
  })

  const failures: [string, number, string, string, string][] = [
    ['the server’s message as written', 400, '{"code":400,"reason":"INVALID_PARAMETER","message":"验证码不正确，请重试","metadata":{}}', 'INVALID_PARAMETER', '验证码不正确，请重试'],
    ['a reply without a message', 502, '<html>bad gateway</html>', '', '请求失败（HTTP 502）'],
    ['an empty message', 500, '{"code":500,"message":""}', '', '请求失败（HTTP 500）'],
    ['a token check that cannot reach the database', 500, '{"code":500,"reason":"SYSTEM_ERROR","message":"系统内部错误","metadata":{}}', 'SYSTEM_ERROR', '系统内部错误'],
    ['the 404 of an unknown path', 404, '{"code":404,"reason":"RESOURCE_NOT_FOUND","message":"资源为未找到"}', 'RESOURCE_NOT_FOUND', '资源为未找到'],
  ]
  it.each(failures)('turns a failure into an ApiError: %s', async (_, status, body, reason, message) => {
    const onUnauthorized = vi.fn()
    const client = createClient({ baseURL: '', token: () => 't', onUnauthorized, fetch: fakeServer(status, body) })
    const err = await client.call('/v1/admin/list').catch((e: unknown) => e)
    expect(err).toBeInstanceOf(ApiError)
    expect(err).toMatchObject({ status, reason, message })
    expect(onUnauthorized).not.toHaveBeenCalled()
  })

  it('reports a 401 to the app and still fails the call', async () => {
    const onUnauthorized = vi.fn()
    const body = '{"code":401,"reason":"AUTHENTICATION_ERROR","message":"登录状态已过期","metadata":{}}'
    const client = createClient({ baseURL: '', token: () => 'old', onUnauthorized, fetch: fakeServer(401, body) })
    await expect(client.call('/v1/admin/list')).rejects.toMatchObject({ status: 401, message: '登录状态已过期' })
    expect(onUnauthorized).toHaveBeenCalledTimes(1)
  })

  it('keeps the session when a 401 is an operation’s own refusal', async () => {
    const onUnauthorized = vi.fn()
    const body = '{"code":401,"reason":"AUTHENTICATION_ERROR","message":"无法操作超级管理员","metadata":{}}'
    const client = createClient({ baseURL: '', token: () => 't', onUnauthorized, fetch: fakeServer(401, body) })
    await expect(client.call('/v1/admin/reset_password', { admin_id: '1', new_password: 'abcdef' })).rejects.toMatchObject({
      status: 401,
      message: '无法操作超级管理员',
    })
    expect(onUnauthorized).not.toHaveBeenCalled()
    const missing = '{"code":401,"reason":"USER_NOT_LOGIN","message":"当前用户没有登录或者登录已失效，请重新登录","metadata":{}}'
    await createClient({ baseURL: '', token: () => null, onUnauthorized, fetch: fakeServer(401, missing) })
      .call('/v1/admin/list')
      .catch(() => {})
    expect(onUnauthorized).toHaveBeenCalledTimes(1)
  })

  it('says so when the server cannot be reached or its reply cannot be read', async () => {
    const down = (async () => {
      throw new TypeError('Failed to fetch')
    }) as unknown as typeof fetch
    await expect(createClient({ baseURL: '', token: () => null, fetch: down }).call('/v1/admin/list')).rejects.toMatchObject({
      status: 0,
      message: '无法连接服务器，请检查网络后重试',
    })
    await expect(
      createClient({ baseURL: '', token: () => null, fetch: fakeServer(200, 'not json') }).call('/v1/admin/list'),
    ).rejects.toMatchObject({ status: 200, message: '服务器的回复无法读取' })
  })
})

describe('encodeQuery', () => {
  it('writes lists as repeated keys and embedded messages by dotted names, leaving out unset values', () => {
    const q = encodeQuery({ ids: ['1', '2'], page: { offset: 0, limit: 10 }, name: '', tag: null, kind: undefined, q: 'a b&c' })
    expect(q.toString()).toBe('ids=1&ids=2&page.offset=0&page.limit=10&q=a+b%26c')
  })
})
