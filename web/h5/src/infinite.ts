// A list read page by page as the viewer scrolls (Vant's List asks for more near the end). A new
// filter starts it again; replies to an older filter are dropped.
import { ref, shallowRef } from 'vue'
import { errorText } from './api'

export function useInfinite<T>(fetchPage: (offset: number, limit: number) => Promise<{ list: T[]; total: string }>, limit = 20) {
  const rows = shallowRef<T[]>([])
  const loading = ref(false)
  const finished = ref(false)
  const failure = ref('')
  let generation = 0

  async function more(): Promise<void> {
    const mine = generation
    loading.value = true
    try {
      const page = await fetchPage(rows.value.length, limit)
      if (mine !== generation) return
      rows.value = [...rows.value, ...page.list]
      finished.value = page.list.length < limit || rows.value.length >= Number(page.total)
      failure.value = ''
    } catch (e) {
      if (mine === generation) failure.value = errorText(e)
    } finally {
      if (mine === generation) loading.value = false
    }
  }

  function restart(): void {
    generation++
    rows.value = []
    finished.value = false
    failure.value = ''
    loading.value = false
  }

  return { rows, loading, finished, failure, more, restart }
}
