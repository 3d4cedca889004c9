import { describe, expect, it } from 'vitest'
import { kitMembers, reachable, screenChunkOf } from './screen_chunks'

const ep = '/w/node_modules/element-plus/es'
// entry -> main.ts -> api.ts (ElMessage through the kit's index) and a dynamic screen.
const graph: Record<string, { importedIds: string[]; code?: string }> = {
  '/w/mgr/index.html': { importedIds: ['/w/mgr/src/main.ts'] },
  '/w/mgr/src/main.ts': { importedIds: ['/w/mgr/src/api.ts', '/w/node_modules/vue/index.js'] },
  '/w/mgr/src/api.ts': { importedIds: [`${ep}/index.mjs`], code: 'import { ElMessage, type FormInstance } from "element-plus"' },
  '/w/node_modules/vue/index.js': { importedIds: [] },
  [`${ep}/index.mjs`]: { importedIds: [`${ep}/components/index.mjs`] },
  [`${ep}/components/index.mjs`]: { importedIds: [`${ep}/components/message/index.mjs`, `${ep}/components/table/index.mjs`] },
  [`${ep}/components/message/index.mjs`]: { importedIds: [`${ep}/utils/vue.mjs`] },
  [`${ep}/components/table/index.mjs`]: { importedIds: [`${ep}/components/checkbox/index.mjs`] },
  [`${ep}/components/checkbox/index.mjs`]: { importedIds: [] },
  [`${ep}/utils/vue.mjs`]: { importedIds: [] },
}

describe('the modules the entry reaches', () => {
  const seen = reachable(['/w/mgr/index.html'], (id) => graph[id] ?? null)
  it.each([
    ['the entry own sources', '/w/mgr/src/api.ts', true],
    ['a library it imports', '/w/node_modules/vue/index.js', true],
    ['a component it names through the kit index', `${ep}/components/message/index.mjs`, true],
    ['what that component imports', `${ep}/utils/vue.mjs`, true],
    ['a component only the index re-exports', `${ep}/components/table/index.mjs`, false],
    ['what only such a component imports', `${ep}/components/checkbox/index.mjs`, false],
  ])('%s: %s', (_, id, reached) => expect(seen.has(id)).toBe(reached))
})

describe('the kit components a module names', () => {
  it.each([
    ['import { ElMessage } from "element-plus"', ['message']],
    ["import { ElMessage, ElMessageBox, type FormInstance } from 'element-plus'", ['message', 'message-box']],
    ["import { ElDatePicker as Picker } from 'element-plus'", ['date-picker']],
    ["import { ElMessage } from 'element-plus/es/locale'", []],
    ["import type { FormRules } from 'element-plus'", []],
  ])('%s', (code, names) => expect(kitMembers(code)).toEqual(names))
})

describe('the chunk of a screen module', () => {
  it.each([
    ['/w/node_modules/element-plus/es/components/table/index.mjs', 'kit'],
    ['/w/node_modules/element-plus/theme-chalk/el-table.css', 'kit'],
    ['/w/web/mgr/src/components/crud/CrudScreen.vue', 'parts'],
    ['/w/web/shared/src/ImageField.vue', 'parts'],
    ['/w/web/mgr/src/views/content/video/VideoList.vue', null],
  ])('%s', (id, chunk) => expect(screenChunkOf(id)).toBe(chunk))
})
