import { describe, expect, it } from 'vitest'
import { blankDesign, newNode } from '@lumenreel/shared/design/schema'
import { moveItem, useDoc } from './doc'

describe('moveItem', () => {
  it('puts the item before the one at the target, or last', () => {
    const cases: [number, number, string][] = [
      [0, 2, 'bacd'],
      [0, 4, 'bcda'],
      [3, 0, 'dabc'],
      [2, 1, 'acbd'],
      [1, 1, 'abcd'],
      [1, 2, 'abcd'],
      [9, 0, 'abcd'],
    ]
    for (const [from, to, want] of cases) {
      const list = [...'abcd']
      moveItem(list, from, to)
      expect(list.join(''), `${from} → ${to}`).toBe(want)
    }
  })
})

describe('the edit history', () => {
  it('undoes and redoes whole steps, a run of one property being one step', () => {
    const doc = useDoc(blankDesign())
    const comps = () => doc.design.value.pages[0]!.components
    doc.change('', (d) => d.pages[0]!.components.push(newNode('spacer', 's')))
    for (const h of [20, 30, 40]) doc.change('s.height', (d) => ((d.pages[0]!.components[1] as { height: number }).height = h))
    doc.change('', (d) => moveItem(d.pages[0]!.components, 1, 0))
    expect(comps().map((c) => c.id)).toEqual(['s', 'c-1'])
    expect(doc.dirty.value).toBe(true)

    doc.undo()
    expect(comps().map((c) => c.id)).toEqual(['c-1', 's'])
    expect(comps()[1]).toMatchObject({ height: 40 })
    doc.undo()
    expect(comps()[1]).toMatchObject({ height: 16 })
    doc.redo()
    expect(comps()[1]).toMatchObject({ height: 40 })
    doc.undo()
    doc.undo()
    expect(comps()).toHaveLength(1)
    expect(doc.canUndo.value).toBe(false)
    expect(doc.dirty.value).toBe(false)

    // A new edit drops what could be redone.
    doc.redo()
    doc.change('', (d) => (d.pages[0]!.name = '主页'))
    expect(doc.canRedo.value).toBe(false)
    doc.markSaved()
    expect(doc.dirty.value).toBe(false)
    doc.undo()
    expect(doc.dirty.value).toBe(true)
  })

  it('marks saved what a save sent, not what was typed while it was under way', () => {
    const doc = useDoc(blankDesign())
    const rename = (name: string) => doc.change('page-1.name', (d) => (d.pages[0]!.name = name))
    rename('首')
    const sent = doc.snapshot()
    rename('首页')
    doc.markSaved(sent)
    expect(doc.dirty.value, 'the later keys are not in the template').toBe(true)
    rename('首')
    expect(doc.dirty.value, 'back to what was sent').toBe(false)
  })
})
