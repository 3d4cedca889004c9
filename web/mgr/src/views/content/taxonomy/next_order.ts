// Where a new category goes among those of its level.

/**
 * The position after the last of a level. The server lists a level by position, and stores a new
 * category at the position it is sent (0, the first, when none is) and a new type after the last
 * of its category; a new category sent this lists last as well.
 */
export function nextOrder(level: readonly { order: string }[]): string {
  return String(level.reduce((max, n) => Math.max(max, Number(n.order) || 0), 0) + 1)
}
