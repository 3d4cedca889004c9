// The contract's field rules as a form checks them before sending: the same bounds the server's
// validator applies, in the operator's words. Lengths count characters (code points), as the
// server counts them.
import { rules, type FieldRule } from '../gen/rules'

export type RuledMessage = keyof typeof rules

/** The rule of one field of a message, if the contract gives it one. */
export function ruleOf(message: RuledMessage, field: string): FieldRule | undefined {
  return (rules[message] as Record<string, FieldRule>)[field]
}

function count(v: unknown): number {
  return [...String(v ?? '')].length
}

/**
 * What is wrong with a value under a rule, or '' when nothing is. `label` names the field in the
 * text. Numbers may arrive as text (64-bit integers travel so).
 */
export function checkRule(rule: FieldRule, value: unknown, label: string): string {
  if (rule.kind === 'string') {
    const n = count(value)
    if (rule.len !== undefined && n !== rule.len) return `${label}须为 ${rule.len} 个字`
    if (rule.min_len !== undefined && n < rule.min_len) {
      return rule.min_len === 1 ? `请填写${label}` : `${label}至少 ${rule.min_len} 个字`
    }
    if (rule.max_len !== undefined && n > rule.max_len) return `${label}最多 ${rule.max_len} 个字`
    if (rule.pattern !== undefined && !new RegExp(rule.pattern, 'u').test(String(value ?? ''))) {
      return `${label}的格式不对`
    }
    return ''
  }
  if (rule.kind === 'repeated') {
    const n = Array.isArray(value) ? value.length : 0
    if (rule.min_items !== undefined && n < rule.min_items) return `请至少选择 ${rule.min_items} 项${label}`
    if (rule.max_items !== undefined && n > rule.max_items) return `${label}最多 ${rule.max_items} 项`
    return ''
  }
  // Numbers and enums.
  const x = Number(value ?? 0)
  if (rule.in !== undefined && !rule.in.includes(x)) return `请选择${label}`
  const low = rule.gt !== undefined ? `大于 ${rule.gt}` : rule.gte !== undefined ? `不小于 ${rule.gte}` : ''
  const high = rule.lt !== undefined ? `小于 ${rule.lt}` : rule.lte !== undefined ? `不大于 ${rule.lte}` : ''
  const ok =
    (rule.gt === undefined || x > rule.gt) &&
    (rule.gte === undefined || x >= rule.gte) &&
    (rule.lt === undefined || x < rule.lt) &&
    (rule.lte === undefined || x <= rule.lte)
  if (ok) return ''
  // An id above 0 that is missing is a choice not made.
  if (rule.gt === 0 && x === 0 && high === '') return `请选择${label}`
  if (rule.gte !== undefined && rule.lte !== undefined) return `${label}须在 ${rule.gte} 到 ${rule.lte} 之间`
  return `${label}须${[low, high].filter(Boolean).join('、')}`
}

/** Whether a rule refuses the empty value of its kind: the field needs one (its asterisk). */
export function needsValue(rule: FieldRule): boolean {
  const empty = rule.kind === 'string' ? '' : rule.kind === 'repeated' ? [] : 0
  return checkRule(rule, empty, '') !== ''
}
