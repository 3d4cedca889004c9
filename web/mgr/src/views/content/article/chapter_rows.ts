// The chapters of a form field, held as the operator edits them: a copy of the value in chapter
// order, renumbered from 1 in the rows' order whenever it is sent back.
import { useEditedRows } from '../../../components/rows'

export function useChapterRows<C extends { chapter_no: string }>(value: () => C[] | undefined, emitValue: (v: C[]) => void) {
  return useEditedRows(
    value,
    (v) => v.map((c) => ({ ...c })).sort((a, b) => Number(a.chapter_no) - Number(b.chapter_no)),
    (rows) => rows.forEach((c, i) => (c.chapter_no = String(i + 1))),
    emitValue,
  )
}
