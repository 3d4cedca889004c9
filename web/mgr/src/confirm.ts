// The one question before a delete: true when the operator confirms, false when the box is closed.
import { ElMessageBox } from 'element-plus'

export function confirmDelete(text: string): Promise<boolean> {
  return ElMessageBox.confirm(text, '删除确认', { confirmButtonText: '删除', cancelButtonText: '取消', type: 'warning' }).then(
    () => true,
    () => false,
  )
}
