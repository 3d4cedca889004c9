// One read of the public API for a renderer, made again whenever what it depends on changes
// (the node's properties, the sites); a reply that comes back after a newer read is dropped.
import { ref, watch, type Ref } from 'vue'
import type { RenderContext } from '../context'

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

/** Whether a block is drawn at all. The editor's canvas draws every block, saying why one shows
 *  nothing (a site, category or library still to choose, nothing read), as hints for the
 *  operator; the site leaves out a block with nothing to show and keeps one whose read is under
 *  way or failed. */
export function drawn<T extends unknown[]>(ctx: RenderContext, load: Load<T>): boolean {
  return !!ctx.editing || load.loading.value || load.error.value !== '' || (load.data.value?.length ?? 0) > 0
}
