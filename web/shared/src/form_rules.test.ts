import { describe, expect, it } from 'vitest'
import { checkRule, needsValue, ruleOf } from './form_rules'

describe('the contract rules in a form', () => {
  it('carries the bounds of the contract', () => {
    expect(ruleOf('content.site.AddSiteReq', 'site_name')).toMatchObject({ kind: 'string', min_len: 1, max_len: 30 })
    expect(ruleOf('content.site.AddSiteReq', 'site_type')).toMatchObject({ kind: 'int32', gte: 1, lte: 2 })
    expect(ruleOf('content.tag.DelTagReq', 'tag_id')).toMatchObject({ kind: 'repeated', min_items: 1 })
    expect(ruleOf('content.site.AddSiteReq', 'site_icon')).toBeUndefined()
  })

  it.each([
    // lengths count characters, not bytes: 30 Chinese characters pass, 31 do not
    ['content.site.AddSiteReq', 'site_name', '站'.repeat(30), ''],
    ['content.site.AddSiteReq', 'site_name', '站'.repeat(31), '名称最多 30 个字'],
    ['content.site.AddSiteReq', 'site_name', '', '请填写名称'],
    ['content.site.AddSiteReq', 'site_status', 0, '名称须在 1 到 2 之间'],
    ['content.site.AddSiteReq', 'site_status', 2, ''],
    ['content.video.AddVideoReq', 'video_price', '100000', '名称须在 0 到 99999 之间'],
    ['content.video.AddVideoReq', 'video_price', '99999', ''],
    ['content.tag.AddTagReq', 'site_id', '0', '请选择名称'],
    ['content.tag.AddTagReq', 'site_id', '12', ''],
    ['content.tag.DelTagReq', 'tag_id', [], '请至少选择 1 项名称'],
  ] as const)('%s.%s = %j', (message, field, value, want) => {
    expect(checkRule(ruleOf(message, field)!, value, '名称')).toBe(want)
  })
})

describe('a field that needs a value', () => {
  it.each([
    ['content.site.AddSiteReq', 'site_name', true],
    ['content.tag.DelTagReq', 'tag_id', true],
    ['admin.DeleteAdminReq', 'admin_id', true],
    ['admin.AddAdminReq', 'remark', false],
    ['admin.ListAdminLoginRecordReq', 'limit', false],
  ] as const)('%s.%s: %s', (message, field, want) => {
    expect(needsValue(ruleOf(message, field)!)).toBe(want)
  })
})
