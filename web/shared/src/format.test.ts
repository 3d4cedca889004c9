import { describe, expect, it } from 'vitest'
import { commaText, formatSize } from './format'

describe('formatSize', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1536 * 1024, '1.5 MB'],
    [2 * 1024 * 1024 - 1, '2 MB'],
    // The default upload limit, 10485760 KB.
    [10485760 * 1024, '10 GB'],
    [20 * 1024 ** 4, '20 TB'],
    [5000 * 1024 ** 4, '5000 TB'],
  ])('%d bytes read %s', (bytes, text) => {
    expect(formatSize(bytes)).toBe(text)
  })
})

describe('commaText', () => {
  it('writes full-width commas as the ASCII one the server splits on', () => {
    expect(commaText('喜剧,科幻，爱情')).toBe('喜剧,科幻,爱情')
    expect(commaText('剧情')).toBe('剧情')
  })
})
