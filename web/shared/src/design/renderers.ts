// The renderers of the design's components, for the editor's canvas and the H5 site alike.
// Each takes the design node and the render context (`node`, `ctx`).
export { default as NodeView } from './renderers/NodeView.vue'
export { default as PageView } from './renderers/PageView.vue'
export type { OpenTarget, RenderContext } from './context'
export { addressOf, siteOf } from './context'
