// A detail page reads its item again whenever the route's id changes; what the read throws is
// shown as the page's failure. An address whose id names nothing (not a catalogue id, or the
// server has no such item) is a page of its own, with a way home, not the server's wording.
import { computed, ref, watch } from 'vue'
import { useRoute } from 'vue-router'
import { ApiError } from '@lumenreel/shared/api/index'
import { errorText } from './api'

/** Whether a route's id can name a catalogue item: a positive 64-bit decimal. */
export function isItemId(id: string): boolean {
  return /^[1-9][0-9]{0,18}$/.test(id) && BigInt(id) <= 9223372036854775807n
}

export function useDetail(read: (id: string) => Promise<void>) {
  const route = useRoute()
  const id = computed(() => String(route.params.id))
  const failure = ref('')
  const missing = ref(false)
  watch(
    id,
    async (key) => {
      failure.value = ''
      missing.value = !isItemId(key)
      if (missing.value) return
      try {
        await read(key)
      } catch (e) {
        if (key !== id.value) return
        if (e instanceof ApiError && e.status === 404) missing.value = true
        else failure.value = errorText(e)
      }
    },
    { immediate: true },
  )
  return { id, failure, missing }
}
