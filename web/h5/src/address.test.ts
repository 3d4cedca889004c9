import { describe, expect, it } from 'vitest'
import { jumpOf, playable } from './address'

const page = 'http://127.0.0.1:8000/h5/video/51?template=31'

describe('advertisement jump addresses', () => {
  const cases: [string, ReturnType<typeof jumpOf>][] = [
    ['/h5/video/52', { to: 'here', url: 'http://127.0.0.1:8000/h5/video/52' }],
    ['52', { to: 'here', url: 'http://127.0.0.1:8000/h5/video/52' }],
    ['?template=32', { to: 'here', url: 'http://127.0.0.1:8000/h5/video/51?template=32' }],
    ['http://127.0.0.1:8000/h5/atlas/81', { to: 'here', url: 'http://127.0.0.1:8000/h5/atlas/81' }],
    [' https://shop.example/item?id=3 ', { to: 'outside', url: 'https://shop.example/item?id=3' }],
    // the same host on another port or scheme is another site
    ['http://127.0.0.1:9000/h5/', { to: 'outside', url: 'http://127.0.0.1:9000/h5/' }],
    ['https://127.0.0.1:8000/h5/', { to: 'outside', url: 'https://127.0.0.1:8000/h5/' }],
    // they look like paths of this site but name another host
    ['//127.0.0.7:9/x', { to: 'outside', url: 'http://127.0.0.7:9/x' }],
    ['/\\127.0.0.7:9/x', { to: 'outside', url: 'http://127.0.0.7:9/x' }],
    ['\\\\127.0.0.7:9/x', { to: 'outside', url: 'http://127.0.0.7:9/x' }],
    // never followed
    ['javascript:alert(1)', null],
    [' JavaScript:alert(1)', null],
    ['java\tscript:alert(1)', null],
    ['data:text/html,<script>alert(1)</script>', null],
    ['vbscript:msgbox(1)', null],
    ['mailto:ads@example.com', null],
    ['http://', null],
    ['', null],
    ['   ', null],
  ]
  it.each(cases)('%j', (addr, want) => {
    expect(jumpOf(addr, page)).toEqual(want)
  })
})

describe('play addresses', () => {
  const cases: [string, boolean][] = [
    ['https://v.example/1.m3u8', true],
    ['HTTP://v.example/1.mp4', true],
    ['/share/static/hls/index.m3u8', true],
    ['share/static/upload/1.mp4', true],
    ['//cdn.example/1.m3u8', true],
    ['javascript:alert(1)', false],
    ['  javascript:alert(1)', false],
    ['data:video/mp4;base64,AAAA', false],
    ['blob:https://v.example/0d5c', false],
    ['file:///etc/passwd', false],
    ['ftp://v.example/1.mp4', false],
    ['c:\\films\\1.mp4', false],
    ['', false],
  ]
  it.each(cases)('%j → %s', (addr, want) => {
    expect(playable(addr)).toBe(want)
  })
})
