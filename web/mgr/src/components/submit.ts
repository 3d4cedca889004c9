// A form dialog's "确定": the form's own checks first, then the request, its success note, and
// `done`; the server's refusal is shown as written and the dialog stays open for a correction.
import { ref, type Ref } from 'vue'
import { ElMessage, type FormInstance } from 'element-plus'

export function useSubmit(formRef: Ref<FormInstance | undefined>, send: () => Promise<string>, done: () => void) {
  const busy = ref(false)
  async function submit(): Promise<void> {
    if (!(await formRef.value?.validate().catch(() => false))) return
    busy.value = true
    try {
      ElMessage.success(await send())
      done()
    } catch (e) {
      ElMessage.error((e as Error).message)
    } finally {
      busy.value = false
    }
  }
  return { busy, submit }
}
