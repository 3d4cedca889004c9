import { describe, expect, it } from 'vitest'
import { fillFrom } from './fill'

describe('fillFrom', () => {
  it('takes the form’s own fields from a detail and nothing else', () => {
    const detail = { role_name: '店主', role_status: 2, role_tags: ['a'], created_at: 1700000000, role_video: { id: '9' } }
    const form = fillFrom({ role_name: '', role_status: 1, role_tags: [] as string[], role_cover: 'x' }, detail)
    // A field the detail lacks keeps the blank's value; what the form does not send stays out.
    expect(form).toEqual({ role_name: '店主', role_status: 2, role_tags: ['a'], role_cover: 'x' })
  })
})
