/** Moves row `i` of an edited list `step` places (-1 up, 1 down). */
export function moveRow<T>(rows: T[], i: number, step: number): void {
  const [r] = rows.splice(i, 1)
  rows.splice(i + step, 0, r!)
}
