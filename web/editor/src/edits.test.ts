import { describe, expect, it } from 'vitest'
import { blankDesign } from '@lumenreel/shared/design/schema'
import { useDoc } from './doc'
import { useEdits } from './edits'

// A blank design (page-1 holding the search bar c-1) with a spacer and a text block after it.
function editor(readonly = false) {
  const doc = useDoc(blankDesign())
  const edits = useEdits(doc, () => readonly)
  edits.add('spacer')
  edits.add('text_block')
  const ids = () => edits.page.value.components.map((c) => c.id)
  const text = () => JSON.stringify(doc.design.value)
  return { doc, edits, ids, text }
}

describe('the editor history', () => {
  it('takes a typed field as one step, a second field or a later run as another', () => {
    const { doc, edits, text } = editor()
    edits.selected.value = 'c-1'
    const before = text()
    for (const typed of ['搜', '搜索', '搜索片名']) edits.setProp('placeholder', typed)
    expect(edits.selectedNode.value).toMatchObject({ placeholder: '搜索片名' })
    doc.undo()
    expect(text()).toBe(before)

    doc.redo()
    edits.selected.value = 'spacer-3'
    for (const h of [2, 24]) edits.setProp('height', h)
    edits.selected.value = 'c-1'
    edits.setProp('placeholder', '搜索片名和演员')
    doc.undo()
    expect(edits.page.value.components[0]).toMatchObject({ placeholder: '搜索片名' })
    doc.undo()
    expect(edits.page.value.components[1]).toMatchObject({ height: 16 })
    doc.undo()
    expect(text()).toBe(before)
  })

  it('takes a drag as one step, whether it moves a component or drops a new one', () => {
    const { doc, edits, ids } = editor()
    edits.drop({ kind: 'move', id: 'c-1' }, 3)
    expect(ids()).toEqual(['spacer-3', 'text_block-4', 'c-1'])
    expect(edits.selected.value).toBe('c-1')
    edits.drop({ kind: 'new', type: 'banner_ad' }, 0)
    expect(ids()).toEqual(['banner_ad-5', 'spacer-3', 'text_block-4', 'c-1'])

    edits.undo()
    expect(ids()).toEqual(['spacer-3', 'text_block-4', 'c-1'])
    expect(edits.selected.value, 'the dropped component is gone, so is the choice').toBe('')
    edits.undo()
    expect(ids()).toEqual(['c-1', 'spacer-3', 'text_block-4'])

    // A drop where the component already stands changes nothing and adds no step.
    edits.drop({ kind: 'move', id: 'spacer-3' }, 2)
    edits.undo()
    expect(ids()).toEqual(['c-1', 'spacer-3'])
  })

  it('comes back to the same design by redoing what was undone', () => {
    const { doc, edits, text } = editor()
    const states = [text()]
    edits.addPage('video_detail')
    states.push(text())
    edits.add('video_grid')
    states.push(text())
    edits.renamePage('详情')
    states.push(text())
    edits.applyGlobal({ ...doc.design.value.global, theme_color: '#000000' })
    states.push(text())

    for (let i = states.length - 2; i >= 0; i--) {
      edits.undo()
      expect(text(), `after undoing to step ${i}`).toBe(states[i])
    }
    expect(edits.page.value.id, 'the added page is gone: back on the first').toBe('page-1')
    for (let i = 1; i < states.length; i++) {
      edits.redo()
      expect(text(), `after redoing step ${i}`).toBe(states[i])
    }
    expect(doc.canRedo.value).toBe(false)
  })

  it('drops what could be redone when a new edit follows an undo', () => {
    const { doc, edits, ids } = editor()
    edits.undo()
    expect(doc.canRedo.value).toBe(true)
    edits.selected.value = 'spacer-3'
    edits.moveSelected(-1)
    expect(doc.canRedo.value).toBe(false)
    edits.redo()
    expect(ids()).toEqual(['spacer-3', 'c-1'])
  })

  it('leaves a read-only design as it is', () => {
    const { doc, edits, ids } = editor(true)
    edits.drop({ kind: 'new', type: 'spacer' }, 0)
    expect(ids()).toEqual(['c-1'])
    expect(doc.canUndo.value).toBe(false)
  })
})
