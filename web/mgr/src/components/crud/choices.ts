// Choices of filters and fields, fixed or read from the server for the screen's site.
import { reactive, watch, type Ref } from 'vue'
import type { Choice, Choices } from './describe'

export function useChoices(sources: Record<string, Choices | undefined>, site: Ref<string>) {
  const loaded = reactive<Record<string, Choice[]>>({})
  async function load(): Promise<void> {
    await Promise.all(
      Object.entries(sources).map(async ([key, c]) => {
        if (!c) return
        try {
          loaded[key] = typeof c === 'function' ? await c(site.value) : c
        } catch {
          loaded[key] = []
        }
      }),
    )
  }
  watch(site, load)
  return { choices: loaded, load }
}

export function labelOf(choices: Choice[] | undefined, value: unknown): string {
  return choices?.find((c) => String(c.value) === String(value))?.label ?? String(value ?? '')
}
