// One operator action on a screen: the success note when it goes through, the server's message as
// written when it fails; `after` (a reload, clearing a busy flag) runs either way.
import { ElMessage } from 'element-plus'

export async function act(what: () => Promise<unknown>, done: string, after?: () => void): Promise<boolean> {
  try {
    await what()
    ElMessage.success(done)
    return true
  } catch (e) {
    ElMessage.error((e as Error).message)
    return false
  } finally {
    after?.()
  }
}
