// The design being edited with its history. Every edit goes through `change`, which keeps the
// state before it for undo; edits of one property in a row (typing a title) count as one step.
import { computed, ref, shallowRef, type ShallowRef } from 'vue'
import type { Design } from '@lumenreel/shared/design/schema'

export function useDoc(initial: Design) {
  const design = ref<Design>(structuredClone(initial))
  const undoStack = shallowRef<string[]>([])
  const redoStack = shallowRef<string[]>([])
  const saved = ref(JSON.stringify(initial))
  let lastTag = ''

  const text = computed(() => JSON.stringify(design.value))

  /** Applies `edit`; `tag` names what is edited, so that a run of the same edit is one step. */
  function change(tag: string, edit: (d: Design) => void) {
    const before = text.value
    if (tag === '' || tag !== lastTag) undoStack.value = [...undoStack.value, before]
    redoStack.value = []
    lastTag = tag
    edit(design.value)
  }

  // One step back or on: the state on top of `from` comes back, the one on screen goes onto `to`.
  function step(from: ShallowRef<string[]>, to: ShallowRef<string[]>) {
    const state = from.value.at(-1)
    if (state === undefined) return
    from.value = from.value.slice(0, -1)
    to.value = [...to.value, text.value]
    design.value = JSON.parse(state) as Design
    lastTag = ''
  }
  const undo = () => step(undoStack, redoStack)
  const redo = () => step(redoStack, undoStack)

  /** Replaces the whole design as one step (starting over from a blank design). */
  function replace(d: Design) {
    change('', (cur) => Object.assign(cur, structuredClone(d)))
  }

  return {
    design,
    change,
    undo,
    redo,
    replace,
    canUndo: computed(() => undoStack.value.length > 0),
    canRedo: computed(() => redoStack.value.length > 0),
    dirty: computed(() => text.value !== saved.value),
    /** The design as a save sends it now; edits made while the save is under way come after it. */
    snapshot: () => text.value,
    /** The template holds `sent` (a snapshot taken when the save was sent; by default what is on screen). */
    markSaved: (sent: string = text.value) => {
      saved.value = sent
      lastTag = ''
    },
    /** What is on screen is no longer what the template holds, whatever the edits (starting over). */
    markUnsaved: () => {
      saved.value = ''
    },
  }
}

export type Doc = ReturnType<typeof useDoc>

/** Moves the item at `from` so that it stands before the item now at `to` (`to` = length: last). */
export function moveItem<T>(list: T[], from: number, to: number): void {
  if (from < 0 || from >= list.length) return
  const [item] = list.splice(from, 1)
  list.splice(to > from ? to - 1 : to, 0, item as T)
}
