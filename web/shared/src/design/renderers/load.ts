// One read of the public API for a renderer, made again whenever what it depends on changes
// (the node's properties, the sites); a reply that comes back after a newer read is dropped.
import { ref, watch, type Ref } from 'vue'

export interface Load<T> {
  data: Ref<T | null>
  loading: Ref<boolean>
  /** The server's message when the read failed. */
  error: Ref<string>
  /** Why nothing is read (no site chosen, no category chosen); empty when it is. */
  notice: Ref<string>
}

export function useLoad<T>(
  deps: () => unknown,
  read: () => { notice: string } | Promise<T>,
): Load<T> {
  const data = ref(null) as Ref<T | null>
  const loading = ref(false)
  const error = ref('')
  const notice = ref('')
  let serial = 0
  watch(
    () => JSON.stringify(deps()),
    async () => {
      const mine = ++serial
      error.value = ''
      const r = read()
      if (!(r instanceof Promise)) {
        notice.value = r.notice
        data.value = null
        loading.value = false
        return
      }
      notice.value = ''
      loading.value = true
      try {
        const v = await r
        if (mine === serial) data.value = v
      } catch (e) {
        if (mine === serial) {
          data.value = null
          error.value = (e as Error).message
        }
      } finally {
        if (mine === serial) loading.value = false
      }
    },
    { immediate: true },
  )
  return { data, loading, error, notice }
}
