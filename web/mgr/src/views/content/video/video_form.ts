// The video form's values: the add message's fields (the update's are the same set but origin
// and site) plus the video's id while editing, and the site's choice lists the fields offer.
import { commaText } from '@lumenreel/shared/format'
import type { content } from '@lumenreel/shared/api/index'
import { call } from '../../../api'
import type { Choice } from '../../../components/crud/describe'
import { fillFrom } from '../../../components/crud/fill'

export type VideoForm = content.video.AddVideoReq & { video_id: string }

export function blankVideo(site: string): VideoForm {
  return {
    video_id: '',
    video_name: '',
    video_name_alias: '',
    video_name_eng: '',
    video_categ_id: '0',
    video_subcateg_id: '0',
    video_album_ids: [],
    video_introduction: '',
    video_cover_horizontal: '',
    video_cover_horizontal_type: 1,
    video_cover_vertical: '',
    video_cover_vertical_type: 1,
    video_origin: 2,
    video_status: 1,
    video_area_id: '0',
    video_area_name: '',
    video_year: '',
    video_lang: '',
    video_release_date: '',
    video_episode: '',
    video_duration: '',
    video_score_douban: 0,
    video_score_imdb: 0,
    video_note: '',
    video_highlight: '',
    video_play_url: [],
    video_keyword: '',
    video_tags: [],
    video_pop_compensated: 2,
    video_pop_add_star: 0,
    video_pop_add_score: 0,
    video_pop_add_total: '0',
    video_pop_add_day: '0',
    video_pop_add_week: '0',
    video_pop_add_month: '0',
    video_pop_add_people_count: '0',
    video_pop_add_view: '0',
    video_pop_add_like: '0',
    video_pop_add_collection: '0',
    video_pop_add_share_count: '0',
    type_ids: [],
    video_episode_total: '',
    video_price: '0',
    video_price_type: 1,
    site_id: site,
    publish_state: 1,
    actor: [],
    director: [],
  }
}

/** The form of a stored video (the detail route) or of a Douban hit. */
export function fromDetail(d: content.video.VideoDetailRes, site: string): VideoForm {
  const form = fillFrom(blankVideo(site), d)
  form.video_id = d.video_id
  form.video_album_ids = (d.video_album ?? []).map((a) => a.album_id)
  form.type_ids = (d.video_types ?? []).map((t) => t.type_id)
  form.video_origin = d.video_origin || 2
  return form
}

export function toUpdate(f: VideoForm): Partial<content.video.UpdateVideoReq> {
  const { site_id: _site, video_origin: _origin, ...rest } = f
  return rest
}

const split = (text: string): Choice[] =>
  commaText(text)
    .split(',')
    .map((s) => s.trim())
    .filter(Boolean)
    .map((s) => ({ value: s, label: s }))

export const siteChoices = {
  categs: async (site: string): Promise<Choice[]> =>
    (await call('/v1/video/categ/list/all', { site_id: site })).categ.map((c) => ({ value: c.id, label: c.name })),
  areas: async (site: string): Promise<Choice[]> =>
    (await call('/v1/video/area/list', { site_id: site })).areas.map((a) => ({ value: a.area_id, label: a.area_name })),
  albums: async (site: string): Promise<Choice[]> =>
    (await call('/v1/video/album/list', { site_id: site })).albums.map((a) => ({ value: a.album_id, label: a.album_name })),
  years: async (site: string): Promise<Choice[]> => split((await call('/v1/video/option', { site_id: site })).year),
  langs: async (site: string): Promise<Choice[]> => split((await call('/v1/video/option', { site_id: site })).lang),
  subcategs: async (categ: string | number, site: string): Promise<Choice[]> =>
    ((await call('/v1/video/categ/list', { site_id: site, categ_id: String(categ) })).categ.find((c) => c.id === String(categ))?.subcateg ?? []).map(
      (s) => ({ value: s.id, label: s.name }),
    ),
}
