// The type table as the batch route saves it: every type of the site, each category's types
// numbered from 1 in the order shown, those deleted marked so. A move or a delete rewrites the
// whole table in one transaction, so positions never collide or leave gaps.

export interface TypeRow {
  id: string
  name: string
  type_order: string
  type_status: number
  categ_id: string
  categ_name: string
  count: string
}

/** One row of the batch route's body. */
export interface TypeBatchRow {
  type_id: string
  type_name: string
  type_status: number
  type_order: string
  deleted: number
}

/**
 * The table with the type `id` moved to the place of `to`, a type of the same category: before it
 * when moving up, after it when moving down. `to` need not be its next row (a filtered list shows
 * neighbours that the whole table may hold apart). Unknown ids leave the table as it is.
 */
export function moveType(table: readonly TypeRow[], id: string, to: string): TypeRow[] {
  const from = table.findIndex((t) => t.id === id)
  const target = table.findIndex((t) => t.id === to)
  if (from < 0 || target < 0 || from === target || table[from]!.categ_id !== table[target]!.categ_id) return [...table]
  const rest = table.filter((_, i) => i !== from)
  const at = rest.findIndex((t) => t.id === to)
  rest.splice(from > target ? at : at + 1, 0, table[from]!)
  return rest
}

/** The batch body of the whole table, with the types of `deleted` marked for deletion. */
export function typeBatch(table: readonly TypeRow[], deleted: ReadonlySet<string> = new Set()): TypeBatchRow[] {
  const next = new Map<string, number>()
  return table.map((t) => {
    if (deleted.has(t.id)) {
      // Deleted rows pass the same rules as the others: a position above 0.
      return { type_id: t.id, type_name: t.name, type_status: t.type_status, type_order: Number(t.type_order) > 0 ? t.type_order : '1', deleted: 1 }
    }
    const place = (next.get(t.categ_id) ?? 0) + 1
    next.set(t.categ_id, place)
    return { type_id: t.id, type_name: t.name, type_status: t.type_status, type_order: String(place), deleted: 0 }
  })
}
