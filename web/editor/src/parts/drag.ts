// What is being dragged over the canvas: a new component from the palette or one of the page's.
// Kept here rather than in the drag event's data, which the browser hides until the drop.
import { ref } from 'vue'
import type { ComponentType } from '@lumenreel/shared/design/schema'

export type Dragged = { kind: 'new'; type: ComponentType } | { kind: 'move'; id: string }

export const dragged = ref<Dragged | null>(null)
