// Deletes of sites, templates and advertising libraries wait for the platform's answer that the
// item is not in use. Without a platform link the server answers only "系统内部错误"; the console
// then looks at the link itself (the first page names the platform's website once the link has
// learnt the platform's addresses) and says why, and where the link is set up.
import { ApiError } from '@lumenreel/shared/api/index'
import { call } from './api'
import { PlatformLinkMissing } from './link_missing'

/** The reason shown for a refused delete of `what` ("站点“影视”") when the link is missing. */
export function linkMissingReason(what: string): string {
  return `删除${what}须经平台确认它没有被定制应用使用，但与平台的连接尚未建立，无法确认，所以没有删除（服务器答复：系统内部错误）。平台连接的状态和设置方法见 系统设置 › 基础设置。`
}

/** Whether a failure is the server's plain internal error, as a check without a link answers. */
export function isPlainSystemError(e: unknown): boolean {
  return e instanceof ApiError && e.status === 500 && e.reason === 'SYSTEM_ERROR' && e.message === '系统内部错误'
}

/** Whether the server has a platform link; null when that cannot be read. */
export async function platformLinked(): Promise<boolean | null> {
  try {
    const res = await call('/v1/common/first_page/info')
    return !!res.system_info?.website
  } catch {
    return null
  }
}

/** The failure of such a delete, with the reason in place of the plain internal error when the link is missing. */
export async function explainDeleteFailure(e: unknown, what: string): Promise<unknown> {
  if (!isPlainSystemError(e) || (await platformLinked()) !== false) return e
  return new PlatformLinkMissing(linkMissingReason(what))
}

/** Sends a delete that needs the platform's answer, failing with the reason when the link is missing. */
export async function platformDelete<T>(what: string, send: () => Promise<T>): Promise<T> {
  try {
    return await send()
  } catch (e) {
    throw await explainDeleteFailure(e, what)
  }
}
