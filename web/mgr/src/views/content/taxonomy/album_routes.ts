// The album routes of the three modules: the same shape, with the member's kind in the names
// ("video_id", "picture_order", ...). Only video albums have display positions.
import { call } from '../../../api'
import type { CategModule } from './categ_routes'

export interface AlbumRow {
  album_id: string
  album_name: string
  album_order: string
  album_status: number
  album_price: number[]
  album_price_type: number
  album_popularity: string
  created_at: string
  album_position?: number[]
  count: string
}
export interface AlbumForm {
  album_id: string
  album_name: string
  album_position: number[]
  album_price: number[]
  album_price_type: number
  album_status: number
}
export interface Member {
  id: string
  name: string
  order: string
  popularity: string
}
export interface ItemHit {
  id: string
  name: string
}

export interface AlbumRoutes {
  noun: string
  positions: boolean
  list: (site: string, filters: Record<string, string | number>) => Promise<AlbumRow[]>
  add: (f: AlbumForm, site: string) => Promise<unknown>
  /** order above 0: a move to that position; otherwise the fields are written. */
  update: (f: AlbumForm, order: string) => Promise<unknown>
  del: (ids: string[]) => Promise<unknown>
  members: (album: string) => Promise<Member[]>
  addMembers: (album: string, ids: string[]) => Promise<unknown>
  delMembers: (album: string, ids: string[]) => Promise<unknown>
  order: (album: string, id: string, order: string) => Promise<unknown>
  search: (site: string, q: string) => Promise<ItemHit[]>
  rules: { add: 'content.video.album.AddAlbumReq' | 'content.picture.album.AddAlbumReq' | 'content.article.album.AddAlbumReq'; edit: 'content.video.album.UpdateAlbumReq' | 'content.picture.album.UpdateAlbumReq' | 'content.article.album.UpdateAlbumReq' }
}

const fields = (f: AlbumForm) => ({ album_name: f.album_name, album_price: f.album_price, album_price_type: f.album_price_type, album_status: f.album_status })

export const albumRoutes: Record<CategModule, AlbumRoutes> = {
  video: {
    noun: '视频',
    positions: true,
    list: async (site, f) => (await call('/v1/video/album/list', { site_id: site, ...f })).albums.map((a) => ({ ...a, count: a.album_video_count })),
    add: (f, site) => call('/v1/video/album/add', { ...fields(f), album_position: f.album_position as never, site_id: site }),
    update: (f, order) => call('/v1/video/album/update', { ...fields(f), album_position: f.album_position as never, album_id: f.album_id, album_order: order }),
    del: (ids) => call('/v1/video/album/del', { album_id: ids }),
    members: async (album) =>
      (await call('/v1/video/album/getvideo', { album_id: album })).videos.map((v) => ({ id: v.video_id, name: v.video_name, order: v.video_order, popularity: v.video_popularity })),
    addMembers: (album, ids) => call('/v1/video/album/addvideo', { album_id: album, video_id: ids }),
    delMembers: (album, ids) => call('/v1/video/album/delvideo', { album_id: album, video_id: ids }),
    order: (album, id, order) => call('/v1/video/album/video_order', { album_id: album, video_id: id, video_order: order }),
    search: async (site, q) => (await call('/v1/video/list', { site_id: site, video_keyword: q, limit: 50 })).videos.map((v) => ({ id: v.video_id, name: v.video_name })),
    rules: { add: 'content.video.album.AddAlbumReq', edit: 'content.video.album.UpdateAlbumReq' },
  },
  picture: {
    noun: '图集',
    positions: false,
    list: async (site, f) => (await call('/v1/picture/album/list', { site_id: site, ...f })).albums.map((a) => ({ ...a, count: a.album_picture_count })),
    add: (f, site) => call('/v1/picture/album/add', { ...fields(f), site_id: site }),
    update: (f, order) => call('/v1/picture/album/update', { ...fields(f), album_id: f.album_id, album_order: order }),
    del: (ids) => call('/v1/picture/album/del', { album_id: ids }),
    members: async (album) =>
      (await call('/v1/picture/album/getpicture', { album_id: album })).pictures.map((v) => ({ id: v.picture_id, name: v.picture_name, order: v.picture_order, popularity: v.picture_popularity })),
    addMembers: (album, ids) => call('/v1/picture/album/addpicture', { album_id: album, picture_id: ids }),
    delMembers: (album, ids) => call('/v1/picture/album/delpicture', { album_id: album, picture_id: ids }),
    order: (album, id, order) => call('/v1/picture/album/picture_order', { album_id: album, picture_id: id, picture_order: order }),
    search: async (site, q) => (await call('/v1/picture/list', { site_id: site, picture_keyword: q, limit: 50 })).pictures.map((v) => ({ id: v.picture_id, name: v.picture_name })),
    rules: { add: 'content.picture.album.AddAlbumReq', edit: 'content.picture.album.UpdateAlbumReq' },
  },
  article: {
    noun: '文章',
    positions: false,
    list: async (site, f) => (await call('/v1/article/album/list', { site_id: site, ...f })).albums.map((a) => ({ ...a, count: a.album_article_count })),
    add: (f, site) => call('/v1/article/album/add', { ...fields(f), site_id: site }),
    update: (f, order) => call('/v1/article/album/update', { ...fields(f), album_id: f.album_id, album_order: order }),
    del: (ids) => call('/v1/article/album/del', { album_id: ids }),
    // The contract puts the article album's member list under the atlas albums' prefix.
    members: async (album) =>
      (await call('/v1/picture/album/getarticle', { album_id: album })).articles.map((v) => ({ id: v.article_id, name: v.article_name, order: v.article_order, popularity: v.article_popularity })),
    addMembers: (album, ids) => call('/v1/article/album/addarticle', { album_id: album, article_id: ids }),
    delMembers: (album, ids) => call('/v1/article/album/delarticle', { album_id: album, article_id: ids }),
    order: (album, id, order) => call('/v1/article/album/article_order', { album_id: album, article_id: id, article_order: order }),
    search: async (site, q) => (await call('/v1/article/list', { site_id: site, article_keyword: q, limit: 50 })).articles.map((v) => ({ id: v.article_id, name: v.article_name })),
    rules: { add: 'content.article.album.AddAlbumReq', edit: 'content.article.album.UpdateAlbumReq' },
  },
}
