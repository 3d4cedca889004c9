import { describe, expect, it } from 'vitest'
import { isBlank, missingSettings } from './missing_settings'

const labels = (n: number, docs: unknown[]) => missingSettings(n, docs).map((s) => s.label)
const imageDefaults = { volume: 2, img_type: ['jpg', 'png'] }

describe('missingSettings', () => {
  // Documents in the order: base, image upload, image domains, film data.
  it.each([
    ['none missing', 0, [{ cms_code: 'x' }, imageDefaults, { movie_cover: 'a' }, { interface_type: 1 }], []],
    ['all four', 4, [undefined, undefined, undefined, undefined], ['基础设置', '图片上传', '图片域名', '影片资料接口']],
    ['the empty ones only', 2, [{ cms_code: '' }, imageDefaults, { movie_cover: '', adv_cover: '' }, { interface_type: 1, douban_movie_addr: 'h' }], ['基础设置', '图片域名']],
    ['image upload when the empty ones fall short', 2, [{ cms_code: 'x' }, imageDefaults, { movie_cover: '' }, { interface_type: 1 }], ['图片上传', '图片域名']],
    ['unread documents are not guessed empty', 1, [undefined, imageDefaults, { movie_cover: 'a' }, { interface_type: 0, douban_movie_addr: '' }], ['影片资料接口']],
    ['never more names than the count', 1, [{ cms_code: '' }, imageDefaults, {}, {}], ['基础设置']],
  ])('%s', (_what, n, docs, want) => {
    expect(labels(n, docs)).toEqual(want)
  })

  it('reads zero values at any depth as blank', () => {
    expect(isBlank({ a: '', b: [], c: { d: 0 } })).toBe(true)
    expect(isBlank({ a: '', b: ['x'] })).toBe(false)
    expect(isBlank({ interface_type: 1 })).toBe(false)
  })
})
