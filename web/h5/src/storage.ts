// What the site keeps in the browser: there are no viewer accounts on the server, so favourites,
// settings, playing and reading positions and the actions already reported live here.
import { reactive, watch } from 'vue'

const prefix = 'lumenreel.h5.'

export function load<T>(key: string, fallback: T): T {
  try {
    const raw = localStorage.getItem(prefix + key)
    return raw === null ? fallback : (JSON.parse(raw) as T)
  } catch {
    return fallback
  }
}

export function save(key: string, value: unknown): void {
  try {
    localStorage.setItem(prefix + key, JSON.stringify(value))
  } catch {
    // storage full or refused: the site goes on without remembering
  }
}

/** A reactive record kept in storage under key, written back on every change. */
export function stored<T extends object>(key: string, fallback: T): T {
  const value = reactive({ ...fallback, ...load<Partial<T>>(key, {}) }) as T
  watch(value, () => save(key, value), { deep: true })
  return value
}

export interface Settings {
  /** Reader font size in pixels. */
  fontSize: number
  /** Start playing when a video page opens. */
  autoplay: boolean
  /** Continue from the remembered position. */
  resume: boolean
}

export const settings = stored<Settings>('settings', { fontSize: 18, autoplay: true, resume: true })

// Playing positions per video, line and episode ("id:line:episode" → seconds).
export function playPosition(key: string): number {
  return load<Record<string, number>>('positions', {})[key] ?? 0
}

export function rememberPlayPosition(key: string, seconds: number): void {
  const all = load<Record<string, number>>('positions', {})
  all[key] = Math.floor(seconds)
  // Keep the most recent few hundred entries.
  const keys = Object.keys(all)
  if (keys.length > 300) for (const k of keys.slice(0, keys.length - 300)) delete all[k]
  save('positions', all)
}

// Where the reader stopped in an article: the chapter number and the scroll fraction in it.
export interface ReadingPlace {
  chapter: number
  fraction: number
}

export function readingPlace(articleId: string): ReadingPlace | null {
  return load<Record<string, ReadingPlace>>('reading', {})[articleId] ?? null
}

export function rememberReadingPlace(articleId: string, place: ReadingPlace): void {
  const all = load<Record<string, ReadingPlace>>('reading', {})
  all[articleId] = place
  save('reading', all)
}
