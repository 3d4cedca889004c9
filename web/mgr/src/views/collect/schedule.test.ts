import { describe, expect, it } from 'vitest'
import { nextRun } from './schedule'

const at = (y: number, mo: number, d: number, h = 0, mi = 0, s = 0) => new Date(y, mo - 1, d, h, mi, s)

describe('nextRun', () => {
  // 2026-12-16 is a Wednesday.
  const now = at(2026, 12, 16, 10, 0, 0)
  const cases: [string, Parameters<typeof nextRun>[0], Date | null][] = [
    ['later today', { task_rule: 1, collect_date: '', task_time: ['23:00:00', '10:00:05'] }, at(2026, 12, 16, 10, 0, 5)],
    ['tomorrow when today’s times are past', { task_rule: 1, collect_date: '', task_time: ['09:59:59'] }, at(2026, 12, 17, 9, 59, 59)],
    ['a week day, 7 naming Sunday', { task_rule: 2, collect_date: '7', task_time: ['08:00:00'] }, at(2026, 12, 20, 8)],
    ['the next listed week day', { task_rule: 2, collect_date: '1,5', task_time: ['08:00:00'] }, at(2026, 12, 18, 8)],
    ['a month day into the next month', { task_rule: 3, collect_date: '1,15', task_time: ['08:00:00'] }, at(2027, 1, 1, 8)],
    ['a month day that a month lacks', { task_rule: 3, collect_date: '31', task_time: ['00:00:00'] }, at(2026, 12, 31)],
    ['no times', { task_rule: 1, collect_date: '', task_time: [] }, null],
    ['no days for a week rule', { task_rule: 2, collect_date: '', task_time: ['08:00:00'] }, null],
  ]
  it.each(cases)('%s', (_, s, want) => {
    expect(nextRun(s, now)).toEqual(want)
  })
})
