// The reads behind the content blocks, from the public API of the design's sites.
import type { app } from '../../api/index'
import type { RenderContext } from '../context'
import { moduleNumber, type ModuleName, type VideoSource } from '../schema'
import { categoryOf, siteOf } from '../context'
import { useLoad, type Load } from './load'

export const noSite: Record<ModuleName, string> = {
  video: '未设置视频站点：请在全局设置中选择',
  atlas: '未设置图集站点：请在全局设置中选择',
  article: '未设置文章站点：请在全局设置中选择',
}

interface VideoBlock {
  source: VideoSource
  category_id: string
  album_id: string
  count: number
}

export function readVideos(n: VideoBlock, ctx: RenderContext): { notice: string } | Promise<app.Video[]> {
  const site_id = siteOf(ctx.global, 'video')
  if (site_id === '0') return { notice: noSite.video }
  // One more than shown when the page's own video may be among them, so the block stays full.
  const watching = ctx.watching ?? ''
  const req: Partial<app.VideoListReq> = { site_id, limit: watching ? n.count + 1 : n.count, order: 'desc' }
  // The block's own category counts only with the category source (the editor hides it otherwise).
  const category_id = categoryOf(ctx, n.source === 'category' ? n.category_id : '0')
  if (n.source === 'category') {
    if (category_id === '0') return { notice: '请在属性中选择分类' }
    req.category_id = category_id
    req.sort = 'created_at'
  } else if (n.source === 'album') {
    if (n.album_id === '0') return { notice: '请在属性中选择专辑' }
    req.album_id = n.album_id
    req.sort = 'created_at'
  } else {
    req.sort = n.source === 'hottest' ? 'popularity' : 'created_at'
    if (category_id !== '0') req.category_id = category_id
  }
  return ctx.api.call('/v1/app/video', req).then((r) => (watching ? r.list.filter((v) => String(v.id) !== watching).slice(0, n.count) : r.list))
}

/** The videos of a video block, read again when the block or the video site changes. */
export function useVideos(props: { node: VideoBlock; ctx: RenderContext }): Load<app.Video[]> {
  return useLoad<app.Video[]>(
    () => [props.node.source, props.node.category_id, props.node.album_id, props.node.count, props.ctx.global.video_site_id, props.ctx.category, props.ctx.watching],
    () => readVideos(props.node, props.ctx),
  )
}

interface LatestBlock {
  category_id: string
  count: number
}

// The newest items of a site, of one category when the block names one.
function latest(n: LatestBlock, site_id: string, ctx: RenderContext): Partial<app.PictureListReq & app.ArticleListReq> {
  const req: Partial<app.PictureListReq & app.ArticleListReq> = { site_id, limit: n.count, sort: 'created_at', order: 'desc' }
  const category_id = categoryOf(ctx, n.category_id)
  if (category_id !== '0') req.category_id = category_id
  return req
}

export function readPictures(n: LatestBlock, ctx: RenderContext): { notice: string } | Promise<app.Picture[]> {
  const site_id = ctx.global.picture_site_id
  if (site_id === '0') return { notice: noSite.atlas }
  return ctx.api.call('/v1/app/picture', latest(n, site_id, ctx)).then((r) => r.list)
}

export function readArticles(n: LatestBlock, ctx: RenderContext): { notice: string } | Promise<app.Article[]> {
  const site_id = ctx.global.article_site_id
  if (site_id === '0') return { notice: noSite.article }
  return ctx.api.call('/v1/app/article', latest(n, site_id, ctx)).then((r) => r.list)
}

export function readCategories(m: ModuleName, count: number, ctx: RenderContext): { notice: string } | Promise<app.Categ[]> {
  const site_id = siteOf(ctx.global, m)
  if (site_id === '0') return { notice: noSite[m] }
  return ctx.api
    .call('/v1/app/category_query', { site_id, module: String(moduleNumber[m]), type: '1', limit: count })
    .then((r) => r.list)
}

export function readAdverts(type: 3 | 4, limit: number, ctx: RenderContext): { notice: string } | Promise<app.Advertising[]> {
  const library_id = ctx.global.adv_lib_id
  if (library_id === '0') return { notice: '未设置广告库：请在全局设置中选择' }
  return ctx.api.call('/v1/app/advertising', { library_id, type: String(type), limit }).then((r) => r.list)
}
