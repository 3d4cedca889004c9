// What the operator does to the design, each action one step of the document's history: the
// chosen page and component, the components' and pages' edits, the global settings, and undo and
// redo, after which the choice stays where it still exists.
import { computed, ref } from 'vue'
import { freshId, idsOf, newNode, pageKinds, type ComponentType, type Design, type GlobalSettings, type PageKind } from '@lumenreel/shared/design/schema'
import { moveItem, type Doc } from './doc'
import type { Dragged } from './parts/drag'

export function useEdits(doc: Doc, readonly: () => boolean) {
  const design = doc.design
  const pageId = ref(design.value.pages[0]?.id ?? '')
  const page = computed(() => design.value.pages.find((p) => p.id === pageId.value) ?? design.value.pages[0]!)
  const selected = ref('')
  const selectedIndex = computed(() => page.value.components.findIndex((n) => n.id === selected.value))
  const selectedNode = computed(() => page.value.components[selectedIndex.value])

  const pageIndex = () => design.value.pages.findIndex((p) => p.id === page.value.id)
  // The components of the chosen page in the design being changed.
  const components = (d: Design, pi: number) => d.pages[pi]!.components

  function add(type: ComponentType, at = page.value.components.length) {
    if (readonly()) return
    const pi = pageIndex()
    const id = freshId(type, idsOf(design.value))
    doc.change('', (d) => components(d, pi).splice(at, 0, newNode(type, id)))
    selected.value = id
  }

  /** A drop on the canvas before the component at `at`: a new one from the palette, or a move. */
  function drop(what: Dragged, at: number) {
    if (readonly()) return
    if (what.kind === 'new') return add(what.type, at)
    const pi = pageIndex()
    const from = page.value.components.findIndex((n) => n.id === what.id)
    if (from < 0 || at === from || at === from + 1) return
    doc.change('', (d) => moveItem(components(d, pi), from, at))
    selected.value = what.id
  }

  // Typing into one property of one component is one step, however many keys it takes.
  function setProp(key: string, value: unknown) {
    const pi = pageIndex()
    const ni = selectedIndex.value
    doc.change(`${selected.value}.${key}`, (d) => {
      ;(components(d, pi)[ni] as unknown as Record<string, unknown>)[key] = value
    })
  }

  function moveSelected(by: -1 | 1) {
    const pi = pageIndex()
    const from = selectedIndex.value
    doc.change('', (d) => moveItem(components(d, pi), from, by < 0 ? from - 1 : from + 2))
  }

  function removeNode(id: string) {
    const pi = pageIndex()
    doc.change('', (d) => {
      const list = components(d, pi)
      list.splice(
        list.findIndex((n) => n.id === id),
        1,
      )
    })
    selected.value = ''
  }

  function addPage(kind: PageKind) {
    const id = freshId('page', idsOf(design.value))
    doc.change('', (d) => d.pages.push({ id, kind, name: pageKinds[kind], components: [] }))
    choosePage(id)
  }

  function renamePage(name: string) {
    const pi = pageIndex()
    doc.change(`${page.value.id}.name`, (d) => (d.pages[pi]!.name = name))
  }

  // The last page stays: a design has at least one.
  function removePage() {
    if (design.value.pages.length < 2) return
    const pi = pageIndex()
    doc.change('', (d) => d.pages.splice(pi, 1))
    choosePage(design.value.pages[Math.max(0, pi - 1)]!.id)
  }

  function choosePage(id: string) {
    pageId.value = id
    selected.value = ''
  }

  function applyGlobal(g: GlobalSettings) {
    doc.change('', (d) => Object.assign(d.global, g))
  }

  function keepChoice() {
    if (!design.value.pages.some((p) => p.id === pageId.value)) pageId.value = design.value.pages[0]!.id
    if (!page.value.components.some((n) => n.id === selected.value)) selected.value = ''
  }

  /** Starts over from `d`, one step that leaves the design unsaved whatever it holds. */
  function restart(d: Design) {
    doc.replace(d)
    doc.markUnsaved()
    choosePage(design.value.pages[0]!.id)
  }

  return {
    page,
    selected,
    selectedIndex,
    selectedNode,
    add,
    drop,
    setProp,
    moveSelected,
    removeNode,
    addPage,
    renamePage,
    removePage,
    choosePage,
    applyGlobal,
    restart,
    undo() {
      doc.undo()
      keepChoice()
    },
    redo() {
      doc.redo()
      keepChoice()
    },
  }
}

export type Edits = ReturnType<typeof useEdits>
