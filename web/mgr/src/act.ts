// One operator action on a screen: the success note when it goes through, the server's message as
// written when it fails (a delete refused for want of a platform link says so in a box of its
// own); `after` (a reload, clearing a busy flag) runs either way.
import { ElMessage } from 'element-plus'
import { PlatformLinkMissing, showLinkMissing } from './link_missing'

export async function act(what: () => Promise<unknown>, done: string, after?: () => void): Promise<boolean> {
  try {
    await what()
    ElMessage.success(done)
    return true
  } catch (e) {
    if (e instanceof PlatformLinkMissing) void showLinkMissing(e)
    else ElMessage.error((e as Error).message)
    return false
  } finally {
    after?.()
  }
}
