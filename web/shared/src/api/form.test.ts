import { describe, expect, it } from 'vitest'
import { ApiError } from './client'
import { imageService, sendForm, type FormOptions } from './form'

// A server's answer to one form, as the browser's request object reports it.
class FakeXhr {
  sent: { method: string; url: string; headers: Record<string, string>; form?: FormData } = { method: '', url: '', headers: {} }
  status = 0
  responseText = ''
  upload: { onprogress: ((e: ProgressEvent) => void) | null } = { onprogress: null }
  onload: (() => void) | null = null
  onerror: (() => void) | null = null

  constructor(private answer: { status: number; body: string } | 'unreachable') {}
  open(method: string, url: string) {
    this.sent.method = method
    this.sent.url = url
  }
  setRequestHeader(k: string, v: string) {
    this.sent.headers[k] = v
  }
  send(form: FormData) {
    this.sent.form = form
    this.upload.onprogress?.({ lengthComputable: true, loaded: 1, total: 4 } as ProgressEvent)
    if (this.answer === 'unreachable') return this.onerror?.()
    this.status = this.answer.status
    this.responseText = this.answer.body
    this.onload?.()
  }
}

function server(answer: FakeXhr['answer'], extra: Partial<FormOptions> = {}) {
  const xhr = new FakeXhr(answer)
  const opts: FormOptions = { baseURL: 'http://h:1/', token: () => 'tk', xhr: () => xhr as unknown as XMLHttpRequest, ...extra }
  return { xhr, images: imageService((path, form, progress) => sendForm(opts, path, form, progress), (s) => s) }
}

const picture = () => new File([new Uint8Array([0x89, 0x50, 0x4e, 0x47])], 'logo.png', { type: 'image/png' })

describe('the image upload', () => {
  it('sends the file and its folder with the token, and answers the stored path', async () => {
    const { xhr, images } = server({ status: 200, body: '{"url":"share/static/upload/images/misc/42.png"}' })
    const shares: number[] = []
    expect(await images.upload(picture(), 0, (s) => shares.push(s))).toBe('share/static/upload/images/misc/42.png')
    expect(xhr.sent.method).toBe('POST')
    expect(xhr.sent.url).toBe('http://h:1/v1/common/img/upload')
    expect(xhr.sent.headers.Authorization).toBe('Bearer tk')
    expect(xhr.sent.form!.get('img_type')).toBe('0')
    expect((xhr.sent.form!.get('file') as File).name).toBe('logo.png')
    expect(shares).toEqual([0.25])
  })

  it('fails with the endpoint’s refusal as written, and ends the session only on a token refusal', async () => {
    const refusals: [number, string, string, boolean][] = [
      [400, '{"code":400,"reason":"REQUEST_PARAMETER_ERROR","message":"上传图片大小不能超过10MB"}', '上传图片大小不能超过10MB', false],
      [400, '{"code":400,"reason":"REQUEST_PARAMETER_ERROR","message":"不支持该类型的图片，只支持后缀为 .png  的图片"}', '不支持该类型的图片，只支持后缀为 .png  的图片', false],
      [401, '{"code":401,"reason":"AUTHENTICATION_ERROR","message":"登录状态已过期"}', '登录状态已过期', true],
      [502, 'Bad Gateway', '请求失败（HTTP 502）', false],
    ]
    for (const [status, body, message, ends] of refusals) {
      let ended = false
      const { images } = server({ status, body }, { onUnauthorized: () => (ended = true) })
      const err = await images.upload(picture(), 4).catch((e: unknown) => e)
      expect(err).toBeInstanceOf(ApiError)
      expect((err as ApiError).message).toBe(message)
      expect(ended, body).toBe(ends)
    }
  })

  it('says so when the server cannot be reached or its reply cannot be read', async () => {
    for (const [answer, message] of [
      ['unreachable', '无法连接服务器，请检查网络后重试'],
      [{ status: 200, body: '<html>' }, '服务器的回复无法读取'],
    ] as const) {
      const { images } = server(answer)
      await expect(images.upload(picture(), 1)).rejects.toThrow(message)
    }
  })
})
