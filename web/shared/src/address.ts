// Where the apps show a stored address from. The server hands out the paths of what it serves
// relative to its own root ("share/static/upload/…", "resource/images/…"); a page under "/web/"
// or "/h5/" would read such a path below its own folder, so every app resolves it here.

/**
 * The address to load a stored picture from: a full address (any scheme) or a protocol-relative
 * one as it is; a path, rooted or not, below `base` (the server the app's API lives at; empty:
 * the page's own origin). Nothing stored gives nothing.
 */
export function resolveAddress(stored: string | null | undefined, base = ''): string {
  const s = (stored ?? '').trim()
  if (s === '' || s.startsWith('//') || /^[a-z][a-z0-9+.-]*:/i.test(s)) return s
  return base.replace(/\/+$/, '') + '/' + s.replace(/^(\.\/|\/)+/, '')
}
