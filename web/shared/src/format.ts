// Texts the apps show for the API's values.

/** Unix seconds (as the API writes 64-bit integers: text) in the browser's local time; "—" for 0. */
export function formatTime(seconds: string | number | null | undefined): string {
  const s = Number(seconds ?? 0)
  if (!Number.isFinite(s) || s <= 0) return '—'
  const d = new Date(s * 1000)
  const p = (n: number) => String(n).padStart(2, '0')
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())} ${p(d.getHours())}:${p(d.getMinutes())}:${p(d.getSeconds())}`
}

/** The Unix second at which a local calendar day (a Date at any time of it) begins. */
export function dayStart(d: Date): number {
  return Math.floor(new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime() / 1000)
}

/** A size in bytes in the largest unit that keeps it at 1 or more (1024 to a step): "10 GB", "1.5 MB". */
export function formatSize(bytes: number): string {
  const units = ['B', 'KB', 'MB', 'GB', 'TB']
  let v = Math.max(0, Number(bytes) || 0)
  let i = 0
  while (v >= 1024 && i < units.length - 1) {
    v /= 1024
    i++
  }
  return `${Number(v.toFixed(2))} ${units[i]}`
}

/**
 * A list typed as one text with the full-width comma of a Chinese keyboard as well: written with
 * the ASCII comma that the server splits on, so "喜剧,科幻，爱情" is three names, not two.
 */
export function commaText(text: string): string {
  return String(text ?? '').replace(/，/g, ',')
}
