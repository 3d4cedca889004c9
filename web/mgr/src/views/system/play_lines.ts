// The pairs of a play line as the form holds them, checked by the contract's rules of a pair.
import { checkRule, ruleOf } from '@lumenreel/shared/form_rules'

export interface Pair {
  domain: string
  seed_mark: string
  /** The pair's row; '0' for a pair not stored yet. */
  id: string
}

const checks: [keyof Pair, string][] = [
  ['domain', '域名'],
  ['seed_mark', '种源标识'],
]

/** The first pair that breaks the rules, in the operator's words; '' when none. */
export function pairProblem(pairs: Pair[]): string {
  for (const [i, p] of pairs.entries()) {
    for (const [key, label] of checks) {
      const rule = ruleOf('system.DomainSeed', key)
      const why = rule ? checkRule(rule, p[key].trim(), label) : ''
      if (why) return `第 ${i + 1} 行：${why}`
    }
  }
  return ''
}
