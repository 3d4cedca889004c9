import { describe, expect, it } from 'vitest'
import { resolveAddress } from './address'

describe('resolveAddress', () => {
  it('roots stored paths at the server and leaves full addresses alone', () => {
    const cases: [stored: string | null | undefined, base: string, want: string][] = [
      // relative, as the server stores uploads and hands out its images
      ['share/static/upload/images/video/1.jpg', '', '/share/static/upload/images/video/1.jpg'],
      ['resource/images/bg.jpg', '', '/resource/images/bg.jpg'],
      ['./share/static/upload/images/misc/2.png', '', '/share/static/upload/images/misc/2.png'],
      ['share/static/upload/images/video/1.jpg', 'http://api.example:8000', 'http://api.example:8000/share/static/upload/images/video/1.jpg'],
      ['share/static/upload/images/video/1.jpg', 'http://api.example:8000/', 'http://api.example:8000/share/static/upload/images/video/1.jpg'],
      // already rooted: a server path all the same
      ['/resource/images/style1.png', '', '/resource/images/style1.png'],
      ['/share/static/upload/images/misc/3.png', '', '/share/static/upload/images/misc/3.png'],
      ['/resource/images/style1.png', 'https://api.example', 'https://api.example/resource/images/style1.png'],
      // absolute http(s) and other schemes
      ['https://img.example/a.jpg', 'http://api.example', 'https://img.example/a.jpg'],
      ['HTTP://img.example/a.jpg', '', 'HTTP://img.example/a.jpg'],
      ['data:image/png;base64,iVBORw0KGgo=', 'http://api.example', 'data:image/png;base64,iVBORw0KGgo='],
      ['blob:http://page.example/4f1c', '', 'blob:http://page.example/4f1c'],
      // protocol-relative: another host, whatever the base
      ['//img.example/a.jpg', 'http://api.example', '//img.example/a.jpg'],
      // nothing stored, and stray spaces
      ['', 'http://api.example', ''],
      ['   ', '', ''],
      [null, '', ''],
      [undefined, 'http://api.example', ''],
      ['  share/static/a.jpg ', '', '/share/static/a.jpg'],
    ]
    for (const [stored, base, want] of cases) expect(resolveAddress(stored, base), `${stored} on ${base}`).toBe(want)
  })
})
