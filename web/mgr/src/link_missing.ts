// A delete that the platform had to confirm while no platform link is set up: shown in a box of
// its own that leads to the base settings, not in a passing note.
import { ElMessageBox } from 'element-plus'

export const platformSettingsPath = '/system/settings?tab=base'

export class PlatformLinkMissing extends Error {
  constructor(message: string) {
    super(message)
    this.name = 'PlatformLinkMissing'
  }
}

export async function showLinkMissing(e: PlatformLinkMissing): Promise<void> {
  const go = await ElMessageBox.confirm(e.message, '无法删除', {
    confirmButtonText: '前往基础设置',
    cancelButtonText: '关闭',
    type: 'warning',
  }).then(
    () => true,
    () => false,
  )
  if (go) void (await import('./router')).router.push(platformSettingsPath)
}
