// A form's checks of one field taken from the contract's rules, in the console's own words: the
// bounds and patterns come from the contract, so a form cannot drift from what the server checks.
// A text names the bounds as {min}, {max} and {len}, filled from the rule.
import type { FormItemRule } from 'element-plus'
import { ruleOf, type RuledMessage } from '@lumenreel/shared/form_rules'

type FieldRule = NonNullable<ReturnType<typeof ruleOf>>

type Trigger = 'blur' | 'change'

/** A text with {min}, {max} and {len} replaced by the rule's bounds. */
export function boundsText(text: string, rule: FieldRule): string {
  return text
    .replaceAll('{min}', String(rule.min_len ?? ''))
    .replaceAll('{max}', String(rule.max_len ?? ''))
    .replaceAll('{len}', String(rule.len ?? ''))
}

function contractRule(message: RuledMessage, field: string): FieldRule {
  const rule = ruleOf(message, field)
  // A field the contract stopped bounding is a console that must be told, not one that guesses.
  if (!rule) throw new Error(`the contract gives ${message}.${field} no rule`)
  return rule
}

/**
 * The checks of a text field: "required" with its text when given, then the contract's length
 * bounds and pattern with the bounds text.
 */
export function contractRules(
  message: RuledMessage,
  field: string,
  texts: { required?: string; bounds: string },
  trigger: Trigger = 'blur',
): FormItemRule[] {
  const rule = contractRule(message, field)
  const out: FormItemRule[] = []
  if (texts.required) out.push({ required: true, message: texts.required, trigger })
  const bounds: FormItemRule = { message: boundsText(texts.bounds, rule), trigger }
  if (rule.len !== undefined) bounds.len = rule.len
  if (rule.min_len !== undefined && rule.min_len > 1) bounds.min = rule.min_len
  if (rule.max_len !== undefined) bounds.max = rule.max_len
  if (rule.pattern !== undefined) bounds.pattern = new RegExp(rule.pattern, 'u')
  if (Object.keys(bounds).length > 2) out.push(bounds)
  return out
}

/** The most characters the contract lets the field hold (for an input's maxlength). */
export function maxLengthOf(message: RuledMessage, field: string): number | undefined {
  const rule = contractRule(message, field)
  return rule.len ?? rule.max_len
}
