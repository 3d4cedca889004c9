import { nextTick, ref } from 'vue'
import { describe, expect, it } from 'vitest'
import { useChapterRows } from '../views/content/article/chapter_rows'

type Chapter = { chapter_no: string; chapter_name: string }
const names = (rows: Chapter[]) => rows.map((c) => `${c.chapter_no}:${c.chapter_name}`)

// The field as a form holds it: the value, replaced by what the editor sends.
function field(start: Chapter[]) {
  const value = ref<Chapter[] | undefined>(start)
  const sent: string[][] = []
  const rows = useChapterRows(
    () => value.value,
    (v) => {
      sent.push(names(v))
      value.value = v
    },
  )
  return { value, sent, ...rows }
}

describe('edited rows', () => {
  it('edits a copy in chapter order and leaves the stored value alone', () => {
    const stored = [
      { chapter_no: '2', chapter_name: 'b' },
      { chapter_no: '1', chapter_name: 'a' },
    ]
    const f = field(stored)
    expect(names(f.rows.value)).toEqual(['1:a', '2:b'])
    f.rows.value[0]!.chapter_name = 'x'
    expect(stored[1]!.chapter_name).toBe('a')
  })

  type Field = ReturnType<typeof field>
  it.each([
    { case: 'move down', edit: (f: Field) => f.move(f.rows.value, 0, 1), want: ['1:b', '2:a', '3:c'] },
    { case: 'move up', edit: (f: Field) => f.move(f.rows.value, 2, -1), want: ['1:a', '2:c', '3:b'] },
    { case: 'remove', edit: (f: Field) => f.remove(f.rows.value, 0), want: ['1:b', '2:c'] },
    { case: 'add', edit: (f: Field) => f.add(f.rows.value, { chapter_no: '0', chapter_name: 'd' }), want: ['1:a', '2:b', '3:c', '4:d'] },
  ])('$case sends the rows once, numbered in their new order', async ({ edit, want }) => {
    const f = field([
      { chapter_no: '1', chapter_name: 'a' },
      { chapter_no: '2', chapter_name: 'b' },
      { chapter_no: '3', chapter_name: 'c' },
    ])
    const edited = f.rows.value
    edit(f)
    await nextTick()
    expect(f.sent).toEqual([want])
    // Its own value coming back is not copied again: the rows being edited stay.
    expect(f.rows.value).toBe(edited)
  })

  it('takes a value from outside as new rows', async () => {
    const f = field([{ chapter_no: '1', chapter_name: 'a' }])
    f.value.value = [{ chapter_no: '1', chapter_name: 'z' }]
    await nextTick()
    expect(names(f.rows.value)).toEqual(['1:z'])
    f.value.value = undefined
    await nextTick()
    expect(f.rows.value).toEqual([])
  })
})
