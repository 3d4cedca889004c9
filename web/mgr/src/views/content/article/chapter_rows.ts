// The chapters of a form field, held as the operator edits them: a copy of the value in chapter
// order, renumbered from 1 in the rows' order whenever it is sent back.
import { ref, watch, type Ref } from 'vue'

export function useChapterRows<C extends { chapter_no: string }>(value: () => C[] | undefined, emitValue: (v: C[]) => void) {
  const chapters = ref([]) as Ref<C[]>
  watch(
    value,
    (v) => {
      if (v !== chapters.value) chapters.value = (v ?? []).map((c) => ({ ...c })).sort((a, b) => Number(a.chapter_no) - Number(b.chapter_no))
    },
    { immediate: true },
  )
  function send(): void {
    chapters.value.forEach((c, i) => (c.chapter_no = String(i + 1)))
    emitValue(chapters.value)
  }
  return { chapters, send }
}
