// Which addresses from the catalogue the site follows. Both kinds are typed by operators or
// harvested from seed sites, so they are parsed the way the browser will parse them, not matched
// by their first letters: "//host" and "/\host" look like paths and lead to another host.

/** Where an advertisement's jump address leads: `here` for a page of this site (the page's own
 *  origin), `outside` for a web page elsewhere; null for what is never navigated to (javascript:,
 *  data:, anything not http or https, an address that does not parse). */
export type Jump = { to: 'here' | 'outside'; url: string } | null

export function jumpOf(addr: string, page: string): Jump {
  const u = parse(addr, page)
  if (!u) return null
  return { to: u.origin === new URL(page).origin ? 'here' : 'outside', url: u.href }
}

/** Whether a play address may reach the player: http, https, or a path (the server's, see play.ts). */
export function playable(addr: string): boolean {
  return parse(addr, 'http://page.invalid/') !== null
}

function parse(addr: string, base: string): URL | null {
  if (addr.trim() === '') return null
  let u: URL
  try {
    u = new URL(addr, base)
  } catch {
    return null
  }
  return u.protocol === 'http:' || u.protocol === 'https:' ? u : null
}
