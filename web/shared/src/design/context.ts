// What a renderer needs besides its design node: the public API and the design's global
// settings (colours, content sites, advertising library). The editor renders inert previews
// (`editing`) that say why a block is empty; the H5 site passes `open` to follow what the visitor
// taps and leaves empty blocks out.
import { resolveAddress } from '../address'
import type { Client } from '../api/client'
import type { GlobalSettings, ModuleName } from './schema'

export type OpenTarget =
  | { kind: 'video' | 'atlas' | 'article' | 'person'; id: string }
  | { kind: 'category'; module: ModuleName; id: string }
  | { kind: 'search'; keyword: string }
  /** An advertisement's jump address, as the library holds it. */
  | { kind: 'link'; url: string }

export interface RenderContext {
  api: Client
  global: GlobalSettings
  editing?: boolean
  open?: (target: OpenTarget) => void
  /** The server the stored picture paths are relative to; empty or left out: the page's origin. */
  base?: string
  /** On a category's list page, that category: a block that names none lists this one. */
  category?: string
  /** On a video's own page, that video: its video blocks leave it out of what they list. */
  watching?: string
}

/** The category a block lists: its own, else the page's, else "0" (every category). */
export function categoryOf(ctx: RenderContext, own: string): string {
  return own !== '0' && own !== '' ? own : ctx.category || '0'
}

/** The site a module's content comes from; "0" when the design sets none. */
export function siteOf(g: GlobalSettings, m: ModuleName): string {
  return m === 'video' ? g.video_site_id : m === 'atlas' ? g.picture_site_id : g.article_site_id
}

/** Follows a tap on a rendered item; an editor's preview stays where it is. */
export function follow(ctx: RenderContext, target: OpenTarget): void {
  if (!ctx.editing) ctx.open?.(target)
}

/** Where a stored picture path or address is loaded from. */
export function addressOf(ctx: RenderContext, stored: string): string {
  return resolveAddress(stored, ctx.base)
}
