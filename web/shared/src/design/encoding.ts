// A template's `data` holds the design's JSON with every double quote preceded by a backslash.
// Only those added backslashes go on reading: a backslash of the JSON itself (an escape inside a
// string) is never followed by a quote it did not precede before, so the form reads back exactly.
import { decodeDesign } from './decode'
import type { Design } from './schema'

export function escapeQuotes(json: string): string {
  return json.replaceAll('"', '\\"')
}

/** The JSON text of escaped `data`, or null when some quote lacks its backslash. */
export function unescapeQuotes(data: string): string | null {
  let out = ''
  for (let i = 0; i < data.length; i++) {
    const c = data[i]
    if (c === '\\' && data[i + 1] === '"') {
      out += '"'
      i++
    } else if (c === '"') {
      return null
    } else {
      out += c
    }
  }
  return out
}

export function encodeDesign(design: Design): string {
  return escapeQuotes(JSON.stringify(design))
}

export type DataReading =
  /** The template holds no design yet. */
  | { kind: 'empty' }
  | { kind: 'ok'; design: Design }
  /** Not a design of this schema: `errors` say why; the text itself stays with the template. */
  | { kind: 'invalid'; errors: string[] }

/**
 * Reads a template's `data`. The escaped form is the one written; a plain JSON document (as an
 * operator may paste into a style file) reads too, since no escaped text is valid JSON.
 */
export function readData(data: string): DataReading {
  if (data.trim() === '') return { kind: 'empty' }
  const json = unescapeQuotes(data) ?? data
  let parsed: unknown
  try {
    parsed = JSON.parse(json)
  } catch (e) {
    return { kind: 'invalid', errors: [`不是有效的 JSON：${(e as Error).message}`] }
  }
  const r = decodeDesign(parsed)
  return r.ok ? { kind: 'ok', design: r.design } : { kind: 'invalid', errors: r.errors }
}
