// A video's play lines as the catalogue stores them: a JSON array of lines, each with its number,
// name and episodes (name, address, order). The rows stay as harvested; the site offers only
// episodes a player may be handed, and a line left with none is not offered. A path is the
// server's, as a stored picture's is: the player takes it from the server's root, not from below
// the video's page.
import { resolveAddress } from '@lumenreel/shared/address'
import { playable } from './address'

export interface Episode {
  name: string
  url: string
}

export interface PlayLine {
  number: number
  name: string
  episodes: Episode[]
}

export function playLines(text: string): PlayLine[] {
  let raw: unknown
  try {
    raw = JSON.parse(text || '[]')
  } catch {
    return []
  }
  if (!Array.isArray(raw)) return []
  const lines: PlayLine[] = []
  for (const l of raw as Record<string, unknown>[]) {
    if (!l || typeof l !== 'object') continue
    const urls = Array.isArray(l.urls) ? (l.urls as Record<string, unknown>[]) : []
    const episodes = urls
      .filter((u) => u && typeof u.url === 'string' && playable(u.url))
      .map((u, i) => ({ name: typeof u.name === 'string' && u.name ? u.name : `第${i + 1}集`, url: resolveAddress(String(u.url)), order: Number(u.order) || i + 1 }))
      .sort((a, b) => a.order - b.order)
      .map(({ name, url }) => ({ name, url }))
    if (episodes.length === 0) continue
    const number = Number(l.number) || lines.length + 1
    lines.push({ number, name: typeof l.name === 'string' && l.name ? l.name : `线路${number}`, episodes })
  }
  return lines
}

/** Whether an address is an HLS playlist (played through hls.js where the browser has no HLS). */
export function isHls(url: string): boolean {
  return /\.m3u8($|[?#])/i.test(url)
}
