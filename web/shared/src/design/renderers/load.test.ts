import { describe, expect, it } from 'vitest'
import { ref } from 'vue'
import type { Client } from '../../api/client'
import type { RenderContext } from '../context'
import { defaultGlobal } from '../schema'
import { drawn, type Load } from './load'

const ctx = (editing: boolean): RenderContext => ({ api: {} as Client, global: defaultGlobal(), editing })
const load = (s: { data?: unknown[] | null; loading?: boolean; error?: string; notice?: string }): Load<unknown[]> => ({
  data: ref(s.data ?? null),
  loading: ref(s.loading ?? false),
  error: ref(s.error ?? ''),
  notice: ref(s.notice ?? ''),
})

describe('which blocks are drawn', () => {
  const cases: [string, Parameters<typeof load>[0], boolean, boolean][] = [
    // state of the read, drawn on the canvas, drawn on the site
    ['a setup hint', { notice: '未设置广告库：请在全局设置中选择' }, true, false],
    ['nothing read', { data: [] }, true, false],
    ['not read yet', {}, true, false],
    ['reading', { loading: true }, true, true],
    ['refused', { error: '服务器错误' }, true, true],
    ['content', { data: [{ id: '1' }] }, true, true],
  ]
  it.each(cases)('%s', (_, state, canvas, site) => {
    expect(drawn(ctx(true), load(state))).toBe(canvas)
    expect(drawn(ctx(false), load(state))).toBe(site)
  })
})
