// Every open form that differs from what it opened with holds the page: a reload or closing the
// tab gets the browser's own question, and a move to another screen (a menu entry, the browser's
// Back) asks the form's question first. One register for the three apps, so that each form
// joins by holding, whichever way out the operator takes.

export interface HeldForm {
  /** Whether the form differs from what it opened with (or was last saved as). */
  changed: () => boolean
  /** The form's own question; true lets the operator leave. */
  ask: () => Promise<boolean>
}

const held = new Set<HeldForm>()
let listening = false

function beforeUnload(e: BeforeUnloadEvent): void {
  if (!anyChanged()) return
  e.preventDefault()
  // Older engines show their question only for a set returnValue.
  e.returnValue = ''
}

/** Holds the page while `form` is open; the returned function lets go. */
export function holdPage(form: HeldForm): () => void {
  held.add(form)
  if (!listening && typeof window !== 'undefined') {
    window.addEventListener('beforeunload', beforeUnload)
    listening = true
  }
  return () => {
    held.delete(form)
  }
}

export function anyChanged(): boolean {
  for (const f of held) if (f.changed()) return true
  return false
}

/**
 * Asks each changed form in turn; false as soon as one keeps its work. A form the operator let go
 * is released, so that the question is not asked again on the way out.
 */
export async function mayLeavePage(): Promise<boolean> {
  for (const f of [...held]) {
    if (!f.changed()) continue
    if (!(await f.ask())) return false
    held.delete(f)
  }
  return true
}
