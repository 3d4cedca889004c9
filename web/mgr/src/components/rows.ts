// A list field edited as rows (chapters, play lines and their episodes): the operator changes a
// copy of the value in place, and every change is sent back at once, numbered in the rows' order.
import { ref, watch, type Ref } from 'vue'

/** Moves row `i` of an edited list `step` places (-1 up, 1 down). */
export function moveRow<T>(rows: T[], i: number, step: number): void {
  const [r] = rows.splice(i, 1)
  rows.splice(i + step, 0, r!)
}

/**
 * `copy` makes the edited rows from a new value; `renumber` writes the rows' positions into them
 * before `emitValue` hands them back. `add`, `remove` and `move` edit the rows or a row's own list
 * (a line's episodes) and send.
 */
export function useEditedRows<R>(value: () => R[] | undefined, copy: (v: R[]) => R[], renumber: (rows: R[]) => void, emitValue: (v: R[]) => void) {
  const rows = ref([]) as Ref<R[]>
  watch(
    value,
    (v) => {
      if (v !== rows.value) rows.value = copy(v ?? [])
    },
    { immediate: true },
  )
  function send(): void {
    renumber(rows.value)
    emitValue(rows.value)
  }
  function add<T>(list: T[], row: T): void {
    list.push(row)
    send()
  }
  function remove<T>(list: T[], i: number): void {
    list.splice(i, 1)
    send()
  }
  function move<T>(list: T[], i: number, step: number): void {
    moveRow(list, i, step)
    send()
  }
  return { rows, send, add, remove, move }
}
