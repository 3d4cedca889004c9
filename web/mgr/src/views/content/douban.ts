// The Douban search behind the person and the video forms: search by name, then fill the form
// with what the chosen hit's detail knows.
import { ref, type Ref } from 'vue'
import { ElMessage } from 'element-plus'

export function useDoubanSearch<Hit>(find: (name: string) => Promise<Hit[]>, none: string, initial = '') {
  const name = ref(initial)
  const hits = ref([]) as Ref<Hit[]>
  const searching = ref(false)
  async function search(): Promise<void> {
    searching.value = true
    try {
      hits.value = await find(name.value)
      if (!hits.value.length) ElMessage.info(none)
    } catch (e) {
      ElMessage.error((e as Error).message)
    } finally {
      searching.value = false
    }
  }
  return { name, hits, searching, search }
}

/** Whether Douban gave a value at all: empty texts, zeros and empty lists leave the form's own. */
export function known(v: unknown): boolean {
  return v !== '' && v !== '0' && v !== 0 && !(Array.isArray(v) && v.length === 0)
}
