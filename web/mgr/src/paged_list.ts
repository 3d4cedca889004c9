// One page of a list route at a time: loading, its rows and total, and a failure as the server
// wrote it. `load` reads the page that offset and limit name.
import { ref, shallowRef } from 'vue'

export function usePagedList<T>(fetchPage: (offset: number, limit: number) => Promise<{ list: T[]; total: number }>, limit = 20) {
  const rows = shallowRef<T[]>([])
  const total = ref(0)
  const offset = ref(0)
  const size = ref(limit)
  const loading = ref(false)
  const failure = ref('')

  async function load(): Promise<void> {
    loading.value = true
    try {
      const page = await fetchPage(offset.value, size.value)
      rows.value = page.list
      total.value = page.total
      failure.value = ''
    } catch (e) {
      failure.value = (e as Error).message
    } finally {
      loading.value = false
    }
  }

  // From the pager.
  function turn(o: number, l: number): void {
    offset.value = o
    size.value = l
    void load()
  }

  // After a search changed: back to the first page.
  function reload(): void {
    offset.value = 0
    void load()
  }

  return { rows, total, offset, limit: size, loading, failure, load, turn, reload }
}
