// A task's schedule as the console shows it: the next time one of its times of day falls on one of
// its days, in local time (the server schedules in its own local time, the same host here).
export interface Schedule {
  task_rule: number
  collect_date: string
  task_time: string[]
}

function dayMatches(s: Schedule, d: Date, days: number[]): boolean {
  if (s.task_rule === 1) return true
  if (s.task_rule === 2) return days.includes(d.getDay()) || (d.getDay() === 0 && days.includes(7))
  if (s.task_rule === 3) return days.includes(d.getDate())
  return false
}

/** The next firing after `now`, or null when the schedule never fires. */
export function nextRun(s: Schedule, now: Date = new Date()): Date | null {
  const days = s.collect_date
    .split(',')
    .map((x) => x.trim())
    .filter((x) => /^\d+$/.test(x))
    .map(Number)
  const times = s.task_time
    .map((t) => /^(\d{1,2}):(\d{2}):(\d{2})$/.exec(t))
    .filter((m): m is RegExpExecArray => m !== null)
    .map((m) => [Number(m[1]), Number(m[2]), Number(m[3])] as const)
    .sort((a, b) => a[0] - b[0] || a[1] - b[1] || a[2] - b[2])
  if (!times.length || (s.task_rule !== 1 && !days.length)) return null
  for (let i = 0; i < 400; i++) {
    const day = new Date(now.getFullYear(), now.getMonth(), now.getDate() + i)
    if (!dayMatches(s, day, days)) continue
    for (const [h, m, sec] of times) {
      const at = new Date(day.getFullYear(), day.getMonth(), day.getDate(), h, m, sec)
      if (at > now) return at
    }
  }
  return null
}
