import { beforeEach, describe, expect, it, vi } from 'vitest'

// The box and the notes are Element Plus's; what is checked is what the flow does with them.
const ui = vi.hoisted(() => ({ answer: true, asked: [] as string[], notes: [] as string[] }))
vi.mock('element-plus', () => ({
  ElMessageBox: {
    confirm: (text: string) => {
      ui.asked.push(text)
      return ui.answer ? Promise.resolve('confirm') : Promise.reject(new Error('cancel'))
    },
  },
  ElMessage: {
    success: (t: string) => ui.notes.push(`ok: ${t}`),
    error: (t: string) => ui.notes.push(`error: ${t}`),
  },
}))
const { confirmAndDelete } = await import('./confirm')

describe('confirmAndDelete', () => {
  beforeEach(() => {
    ui.asked = []
    ui.notes = []
  })

  it.each([
    { case: 'cancelled', answer: false, refusal: '', sent: 0, result: false, notes: [] },
    { case: 'confirmed', answer: true, refusal: '', sent: 1, result: true, notes: ['ok: 删除成功'] },
    { case: 'refused', answer: true, refusal: '该分类下还有内容', sent: 1, result: false, notes: ['error: 该分类下还有内容'] },
  ])('$case: sends $sent request(s)', async ({ answer, refusal, sent, result, notes }) => {
    ui.answer = answer
    const send = vi.fn(() => (refusal ? Promise.reject(new Error(refusal)) : Promise.resolve({})))
    expect(await confirmAndDelete('确定删除标签“新闻”吗？', send)).toBe(result)
    expect(ui.asked).toEqual(['确定删除标签“新闻”吗？'])
    expect(send).toHaveBeenCalledTimes(sent)
    expect(ui.notes).toEqual(notes)
  })

  it('sends through the screen’s own runner, with the success note it is given', async () => {
    ui.answer = true
    const run = vi.fn((what: () => Promise<unknown>, done: string) => what().then(() => done === '删除成功'))
    const send = vi.fn(() => Promise.resolve({}))
    expect(await confirmAndDelete('确定删除？', send, run)).toBe(true)
    expect(run).toHaveBeenCalledOnce()
    expect(send).toHaveBeenCalledOnce()
    expect(ui.notes).toEqual([])
  })
})
