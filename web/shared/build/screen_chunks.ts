// Groups what the screens load after the entry into a few chunks. Left to itself the bundler
// makes one chunk per Element Plus component, per style sheet and per shared console part, so a
// screen fetched some sixty small files; over HTTP/1.1 (six connections to one host) they came
// one round trip after another. Now a screen fetches its own chunk, the kit and the parts, in
// parallel. What the main entry reaches by static imports (the sign-in screen) is one chunk of
// its own, fetched with the entry, so the first paint waits for nothing more.
import type { CodeSplittingGroup } from 'rolldown'

type Info = { importedIds: readonly string[]; code?: string | null } | null
type Ctx = { getModuleInfo(id: string): Info }

// Element Plus's index files re-export the whole kit: following them would count every
// component as reached. Instead a named import from 'element-plus' (ElMessageBox) leads to its
// component's own index (components/message-box/index.mjs).
const kitIndex = /^(.*[\\/]node_modules[\\/]element-plus[\\/]es)[\\/](index|components[\\/]index)\.mjs$/
const namedImports = /import\s*\{([^}]*)\}\s*from\s*["']element-plus["']/g

export function kitMembers(code: string): string[] {
  const out: string[] = []
  for (const m of code.matchAll(namedImports)) {
    for (const part of m[1]!.split(',')) {
      const name = part.trim().split(/\s+as\s+/)[0]!.trim()
      if (/^El[A-Z]/.test(name)) out.push(name.slice(2).replace(/([a-z0-9])([A-Z])/g, '$1-$2').toLowerCase())
    }
  }
  return out
}

/** Every module the entries reach by static imports, Element Plus's index files seen through. */
export function reachable(entries: readonly string[], info: (id: string) => Info): Set<string> {
  const seen = new Set<string>()
  const members = new Set<string>()
  const todo = [...entries]
  let kitRoot = ''
  while (todo.length) {
    const id = todo.pop()!
    if (seen.has(id)) continue
    const m = info(id)
    if (!m) continue
    seen.add(id)
    const index = kitIndex.exec(id)
    if (index) {
      kitRoot = index[1]!
      continue
    }
    if (!/[\\/]node_modules[\\/]/.test(id) && m.code) for (const k of kitMembers(m.code)) members.add(k)
    todo.push(...m.importedIds)
  }
  if (kitRoot) {
    const more = [...members].map((k) => `${kitRoot}/components/${k}/index.mjs`)
    for (const id of reachable(more, info)) seen.add(id)
  }
  return seen
}

/** A module's group after the boot one: "kit" (third-party code), "parts" (our shared sources). */
export function screenChunkOf(id: string): string | null {
  if (/[\\/]node_modules[\\/]/.test(id)) return 'kit'
  if (/[\\/]web[\\/](shared[\\/]src|mgr[\\/]src[\\/]components|editor[\\/]src[\\/]components)[\\/]/.test(id)) return 'parts'
  return null
}

/**
 * The build's code-splitting groups for an app whose main entry page is `main` (an absolute
 * path); `others` are entry pages whose own modules stay with them.
 */
export function screenChunks(main: string, others: readonly string[] = []): { groups: CodeSplittingGroup[] } {
  let boot: Set<string> | null = null
  let apart: Set<string> | null = null
  const sets = (ctx: Ctx) => {
    boot ??= reachable([main], (m) => ctx.getModuleInfo(m))
    apart ??= reachable(others, (m) => ctx.getModuleInfo(m))
    return { boot, apart }
  }
  return {
    groups: [
      {
        debugName: 'boot',
        priority: 2,
        name: (id: string, ctx: Ctx) => (sets(ctx).boot.has(id) && id !== main ? 'boot' : null),
      },
      {
        debugName: 'screens',
        priority: 1,
        name: (id: string, ctx: Ctx) => (sets(ctx).apart.has(id) ? null : screenChunkOf(id)),
      },
    ],
  }
}
