// An atlas chapter stores its pictures as one text, one address a line; the viewer swipes them
// one by one, chapter after chapter.
import type { app } from '@lumenreel/shared/api/index'

export interface AtlasPicture {
  key: string
  url: string
  name: string
}

/** The pictures of the chapters in chapter order; blank lines (a trailing newline) are no picture. */
export function atlasPictures(chapters: readonly app.PictureChapter[]): AtlasPicture[] {
  const ordered = chapters.slice().sort((a, b) => Number(a.number) - Number(b.number))
  const out: AtlasPicture[] = []
  for (const c of ordered) {
    const urls = (c.url ?? '')
      .split('\n')
      .map((u) => u.trim())
      .filter((u) => u !== '')
    urls.forEach((url, i) => out.push({ key: `${c.id}:${i}`, url, name: urls.length > 1 ? `${c.name} ${i + 1}` : c.name }))
  }
  return out
}
