import { describe, expect, it } from 'vitest'
import { boundsText, contractRules, maxLengthOf } from './contract_rules'

// The form checks the console builds from the contract: what each form field refuses, run through
// the same rule shapes Element Plus applies (required, len, min, max, pattern).
function refusal(rules: ReturnType<typeof contractRules>, value: string): string {
  const n = [...value].length
  for (const r of rules) {
    if (r.required && value === '') return String(r.message)
    if (value === '') continue
    if (r.len !== undefined && n !== r.len) return String(r.message)
    if (r.min !== undefined && n < r.min) return String(r.message)
    if (r.max !== undefined && n > r.max) return String(r.message)
    if (r.pattern instanceof RegExp && !r.pattern.test(value)) return String(r.message)
  }
  return ''
}

const password = { required: '请输入新密码', bounds: '密码长度为 {min} 到 {max} 位' }

describe('form checks from the contract', () => {
  it.each([
    ['admin.ResetPasswordReq', 'new_password', password, '', '请输入新密码'],
    ['admin.ResetPasswordReq', 'new_password', password, '12345', '密码长度为 6 到 20 位'],
    ['admin.ResetPasswordReq', 'new_password', password, '123456', ''],
    ['admin.ResetPasswordReq', 'new_password', password, 'x'.repeat(21), '密码长度为 6 到 20 位'],
    ['admin.UpdateAdminPasswordReq', 'affirm_password', password, '12345', '密码长度为 6 到 20 位'],
    ['admin.AddAdminReq', 'user_name', { required: '请输入用户名', bounds: '格式' }, 'ab_1', ''],
    ['admin.AddAdminReq', 'user_name', { required: '请输入用户名', bounds: '格式' }, 'ab-1', '格式'],
    ['admin.AddAdminReq', 'user_name', { required: '请输入用户名', bounds: '格式' }, 'abc', '格式'],
    ['admin.AddAdminReq', 'remark', { bounds: '备注最多 {max} 字' }, '备'.repeat(200), ''],
    ['admin.AddAdminReq', 'remark', { bounds: '备注最多 {max} 字' }, '备'.repeat(201), '备注最多 200 字'],
    ['admin.LoginReq', 'code', { required: '请输入验证码', bounds: '验证码为 {len} 位' }, '12345', '验证码为 6 位'],
    ['collect.AddCollectTaskReq', 'task_name', { required: '请输入任务名称', bounds: '任务名称最多 {max} 个字' }, '任'.repeat(31), '任务名称最多 30 个字'],
    ['collect.AddCollectReq', 'name', { required: '请输入采集名称', bounds: '采集名称最多 {max} 个字' }, '采'.repeat(30), ''],
  ] as const)('%s.%s refuses %j with %j', (message, field, texts, value, want) => {
    expect(refusal(contractRules(message, field, texts), value)).toBe(want)
  })

  it('gives inputs the contract length and refuses a field the contract does not bound', () => {
    expect(maxLengthOf('admin.UpdateAdminPasswordReq', 'new_password')).toBe(20)
    expect(maxLengthOf('admin.LoginReq', 'code')).toBe(6)
    expect(() => contractRules('admin.AddAdminReq', 'no_such_field', { bounds: '' })).toThrow(/no rule/)
    expect(boundsText('{min}-{max}', { kind: 'string', min_len: 6, max_len: 20 })).toBe('6-20')
  })
})
