import { describe, expect, it } from 'vitest'
import { atlasPictures } from './atlas'
import { readConfig } from './config'
import { isHls, playLines } from './play'
import { templateIdFrom } from './site'

describe('settings file', () => {
  it('takes a filled value and falls back where the placeholder is still there', () => {
    const shipped = { APP_NAME: '{{APP_NAME}}', LOGO: '{{LOGO}}', VERSION_NAME: '{{VERSION_NAME}}', APP_ID: '{{APP_ID}}', DOMAINS: '{{DOMAINS}}' }
    expect(readConfig(shipped)).toEqual({ appName: '', logo: '', versionName: '', appId: '', domains: '', ipScript: '' })
    const filled = readConfig({ ...shipped, APP_NAME: ' 周末影院 ', LOGO: 'https://img.example/logo.png', VERSION_NAME: '1.2.0' })
    expect(filled).toMatchObject({ appName: '周末影院', logo: 'https://img.example/logo.png', versionName: '1.2.0', appId: '' })
  })

  it('reads a missing or broken file as all defaults, and loads no script unless one is named', () => {
    for (const doc of [null, 'text', [], { APP_NAME: 7 }]) expect(readConfig(doc).appName).toBe('')
    expect(readConfig({ IP_SCRIPT: '{{IP_SCRIPT}}' }).ipScript).toBe('')
    expect(readConfig({ IP_SCRIPT: 'https://ip.example/v.js' }).ipScript).toBe('https://ip.example/v.js')
  })
})

describe('template of the address', () => {
  const cases: [string, string, string][] = [
    ['?template=31', '', '31'],
    ['?template=31', '7', '31'],
    ['', '7', '7'],
    ['?template=0', '7', '7'],
    ['?template=abc', '', ''],
    ['?template=-3', '', ''],
  ]
  it.each(cases)('%s with %s remembered gives %s', (search, remembered, want) => {
    expect(templateIdFrom(search, remembered)).toBe(want)
  })
})

describe('play lines', () => {
  it('reads the stored lines with their episodes in order, leaving out episodes without an address', () => {
    const text = JSON.stringify([
      { number: 2, name: '高清', urls: [{ name: '第2集', url: 'https://v/2.m3u8', order: 2 }, { name: '第1集', url: 'https://v/1.m3u8', order: 1 }, { name: '预告' }] },
      { number: 3, urls: [] },
      { number: 4, urls: [{ url: '/a.mp4' }] },
    ])
    expect(playLines(text)).toEqual([
      { number: 2, name: '高清', episodes: [{ name: '第1集', url: 'https://v/1.m3u8' }, { name: '第2集', url: 'https://v/2.m3u8' }] },
      { number: 4, name: '线路4', episodes: [{ name: '第1集', url: '/a.mp4' }] },
    ])
  })

  it('offers no episode whose address a player must not take, nor a line left without one', () => {
    const text = JSON.stringify([
      { number: 1, name: '线路一', urls: [{ name: '正片', url: 'javascript:alert(1)' }, { name: '花絮', url: 'data:text/html,x' }] },
      { number: 2, name: '线路二', urls: [{ name: '正片', url: 'http://v/1.mp4', order: 1 }, { name: '预告', url: 'blob:http://v/2', order: 2 }] },
    ])
    expect(playLines(text)).toEqual([{ number: 2, name: '线路二', episodes: [{ name: '正片', url: 'http://v/1.mp4' }] }])
  })

  it('hands the player a path of the server from the server\'s root, whatever page shows it', () => {
    const urls = ['share/static/upload/1.mp4', '/share/static/hls/index.m3u8', 'https://v.example/2.m3u8', '//cdn.example/3.mp4']
    const text = JSON.stringify([{ number: 1, name: '线路一', urls: urls.map((url, i) => ({ name: `第${i + 1}集`, url, order: i + 1 })) }])
    expect(playLines(text)[0]!.episodes.map((e) => e.url)).toEqual(['/share/static/upload/1.mp4', '/share/static/hls/index.m3u8', 'https://v.example/2.m3u8', '//cdn.example/3.mp4'])
  })

  it('reads empty or broken text as no lines', () => {
    for (const t of ['', '[]', 'not json', '{"number":1}', '[null,3]']) expect(playLines(t)).toEqual([])
  })

  it('tells HLS playlists from files', () => {
    expect(isHls('/share/static/hls/index.m3u8')).toBe(true)
    expect(isHls('https://v/x.M3U8?token=1')).toBe(true)
    expect(isHls('https://v/x.mp4')).toBe(false)
    expect(isHls('https://v/m3u8/x.mp4')).toBe(false)
  })
})

describe('atlas pictures', () => {
  const chapter = (id: string, number: number, url: string) => ({ id, picture_id: '80', name: `第${number}章`, number: String(number), url, created_at: '0', updated_at: '0' })
  const cases: [string, ReturnType<typeof chapter>[], string[]][] = [
    ['one address a line, each a picture', [chapter('1', 1, 'a.jpg\nb.jpg\nc.jpg')], ['a.jpg', 'b.jpg', 'c.jpg']],
    ['a trailing newline and blank lines are no picture', [chapter('1', 1, 'a.jpg\n\n b.jpg \r\n')], ['a.jpg', 'b.jpg']],
    ['chapters in their order, whatever the reply order', [chapter('2', 2, 'c.jpg'), chapter('1', 1, 'a.jpg\nb.jpg')], ['a.jpg', 'b.jpg', 'c.jpg']],
    ['an empty chapter adds nothing', [chapter('1', 1, ''), chapter('2', 2, 'a.jpg')], ['a.jpg']],
  ]
  it.each(cases)('%s', (_, chapters, want) => {
    const got = atlasPictures(chapters as never)
    expect(got.map((p) => p.url)).toEqual(want)
    expect(new Set(got.map((p) => p.key)).size).toBe(got.length)
  })
})
