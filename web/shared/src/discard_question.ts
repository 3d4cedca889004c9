// The one question a changed form asks before it goes, whichever way out was taken.
import { ElMessageBox } from 'element-plus'

export function askDiscard(): Promise<boolean> {
  return ElMessageBox.confirm('表单有未保存的修改，关闭后将丢失。确定关闭吗？', '放弃修改', {
    confirmButtonText: '放弃修改',
    cancelButtonText: '继续编辑',
    type: 'warning',
  }).then(
    () => true,
    () => false,
  )
}
