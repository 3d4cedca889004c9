// Choices of filters and fields, fixed or read from the server for the screen's site. The owner
// loads them when it has a site to read them for (a screen by site has none until one exists).
import { reactive, type Ref } from 'vue'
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
  return { choices: loaded, load }
}

export function labelOf(choices: Choice[] | undefined, value: unknown): string {
  return choices?.find((c) => String(c.value) === String(value))?.label ?? String(value ?? '')
}

// A single choice whose field has a value for "none" (an id field's 0: a video without an area)
// shows it empty unless a choice carries it, and goes back to it when cleared (an empty text is
// no 64-bit number to the server).
export function selectShown(value: unknown, none: unknown, choices: Choice[] | undefined): unknown {
  const isNone = none !== undefined && String(value) === String(none)
  return isNone && !(choices ?? []).some((c) => String(c.value) === String(value)) ? undefined : value
}
export function selectPicked(picked: unknown, none: unknown): unknown {
  return none !== undefined && (picked === '' || picked === undefined || picked === null) ? none : picked
}
