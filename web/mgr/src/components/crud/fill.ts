// A detail read back carries more than the form sends: the form takes only its own fields from it.
export function fillFrom<F extends object>(form: F, source: object): F {
  const into = form as Record<string, unknown>
  const from = source as Record<string, unknown>
  for (const k of Object.keys(form)) if (k in from) into[k] = from[k]
  return form
}
