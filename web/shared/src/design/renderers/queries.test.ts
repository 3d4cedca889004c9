import { describe, expect, it } from 'vitest'
import type { Client } from '../../api/client'
import type { RenderContext } from '../context'
import { defaultGlobal } from '../schema'
import { readArticles, readPictures, readVideos } from './queries'

// The request each block sends, on a module page (no category) and on a category's list page.
function asking(category?: string) {
  const sent: [string, Record<string, unknown>][] = []
  const api = { call: (route: string, req: Record<string, unknown>) => (sent.push([route, req]), Promise.resolve({ list: [] })) } as unknown as Client
  const global = { ...defaultGlobal(), video_site_id: '11', picture_site_id: '13', article_site_id: '12' }
  const ctx: RenderContext = { api, global, category }
  return { ctx, sent }
}

describe('blocks on a category page', () => {
  const video = (source: 'latest' | 'hottest' | 'category', category_id: string) => ({ source, category_id, album_id: '0', count: 6 })
  const cases: [string, ReturnType<typeof video>, string | undefined, string | undefined][] = [
    // block, the page's category, the category asked for
    ['the latest of every category on the module page', video('latest', '0'), undefined, undefined],
    ['the latest on a category page: that category', video('latest', '0'), '41', '41'],
    ['the hottest on a category page: that category', video('hottest', '0'), '41', '41'],
    ['a category block keeps its own category', video('category', '44'), '41', '44'],
    ['a latest block has no category of its own', video('latest', '44'), undefined, undefined],
    ['a latest block on a category page: the page category', video('latest', '44'), '41', '41'],
    ['a category block without one takes the page category', video('category', '0'), '41', '41'],
  ]
  it.each(cases)('%s', async (_, block, page, want) => {
    const { ctx, sent } = asking(page)
    await readVideos(block, ctx)
    expect(sent).toHaveLength(1)
    expect(sent[0]![1].category_id).toBe(want)
  })

  it('asks atlases and articles of the page category unless the block names one', async () => {
    for (const [block, page, want] of [
      ['0', '42', '42'],
      ['0', undefined, undefined],
      ['43', '42', '43'],
    ] as const) {
      const { ctx, sent } = asking(page)
      await readPictures({ category_id: block, count: 6 }, ctx)
      await readArticles({ category_id: block, count: 6 }, ctx)
      expect(sent.map(([, r]) => r.category_id)).toEqual([want, want])
    }
  })
})

describe('video blocks on a video page', () => {
  const block = { source: 'hottest' as const, category_id: '0', album_id: '0', count: 2 }
  const replying = (ids: string[]) => {
    const sent: Record<string, unknown>[] = []
    const api = { call: (_: string, req: Record<string, unknown>) => (sent.push(req), Promise.resolve({ list: ids.map((id) => ({ id })) })) } as unknown as Client
    return { api, sent }
  }
  const global = { ...defaultGlobal(), video_site_id: '11' }

  it.each([
    ['the watched video among them is left out', ['51', '52', '53'], '52', ['51', '53']],
    ['without it the block keeps its count', ['51', '52', '53'], '54', ['51', '52']],
    ['no video watched: the list as read', ['51', '52'], undefined, ['51', '52']],
  ])('%s', async (_, ids, watching, want) => {
    const { api, sent } = replying(ids)
    const got = (await readVideos(block, { api, global, watching })) as { id: string }[]
    expect(got.map((v) => v.id)).toEqual(want)
    expect(sent[0]!.limit).toBe(watching ? 3 : 2)
  })
})
