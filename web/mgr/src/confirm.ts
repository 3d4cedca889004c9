// The one question before a delete: true when the operator confirms, false when the box is closed.
import { ElMessageBox } from 'element-plus'
import { act } from './act'

export function confirmDelete(text: string): Promise<boolean> {
  return ElMessageBox.confirm(text, '删除确认', { confirmButtonText: '删除', cancelButtonText: '取消', type: 'warning' }).then(
    () => true,
    () => false,
  )
}

// Asks, then sends the delete through `run` (a screen's own act, which may also reload or hold a
// busy flag); true once the server took it. Nothing is sent when the operator keeps the rows.
export async function confirmAndDelete(
  question: string,
  send: () => Promise<unknown>,
  run: (what: () => Promise<unknown>, done: string) => Promise<boolean> = act,
): Promise<boolean> {
  return (await confirmDelete(question)) && run(send, '删除成功')
}
