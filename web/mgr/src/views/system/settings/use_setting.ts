// What every setting document form shares: read the stored document (or the server's defaults),
// save it whole, and show the server's answer as written.
import { onMounted, ref } from 'vue'
import { ElMessage, type FormInstance } from 'element-plus'

export function useSetting(load: () => Promise<void>, save: () => Promise<unknown>) {
  const loading = ref(false)
  const saving = ref(false)
  const failure = ref('')
  /** Counts the reads and saves that succeeded: the form as stored is what it holds then. */
  const stored = ref(0)

  async function reload(): Promise<void> {
    loading.value = true
    failure.value = ''
    try {
      await load()
      stored.value++
    } catch (e) {
      failure.value = (e as Error).message
    } finally {
      loading.value = false
    }
  }

  async function submit(form?: FormInstance): Promise<void> {
    if (form && !(await form.validate().catch(() => false))) return
    saving.value = true
    try {
      await save()
      stored.value++
      ElMessage.success('保存成功')
    } catch (e) {
      ElMessage.error((e as Error).message)
    } finally {
      saving.value = false
    }
  }

  onMounted(reload)
  return { loading, saving, failure, stored, reload, submit }
}

export type Setting = ReturnType<typeof useSetting>

/** A stored pair [smallest, largest] as two numbers (missing parts as 0). */
export function pairOf(list: readonly number[] | null | undefined): [number, number] {
  return [Number(list?.[0] ?? 0), Number(list?.[1] ?? 0)]
}
