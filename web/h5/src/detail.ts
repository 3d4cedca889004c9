// A detail page reads its item again whenever the route's id changes; what the read throws is
// shown as the page's failure.
import { computed, ref, watch } from 'vue'
import { useRoute } from 'vue-router'
import { errorText } from './api'

export function useDetail(read: (id: string) => Promise<void>) {
  const route = useRoute()
  const id = computed(() => String(route.params.id))
  const failure = ref('')
  watch(
    id,
    async (key) => {
      failure.value = ''
      try {
        await read(key)
      } catch (e) {
        failure.value = errorText(e)
      }
    },
    { immediate: true },
  )
  return { id, failure }
}
