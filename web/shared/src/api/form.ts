// Multipart forms to the server's plain endpoints (image uploads, spreadsheet imports): sent
// with the operator's token, their progress heard, and a refusal read as every other call's.
import type { InjectionKey } from 'vue'
import type { common } from '../../gen/api'
import { ApiError, endsSession, errorOf } from './client'

export interface FormOptions {
  /** The address the API lives at; empty: the page's own. */
  baseURL: string
  token: () => string | null
  /** Called when a reply says the token is no longer accepted; the call still fails. */
  onUnauthorized?: (err: ApiError) => void
  xhr?: () => XMLHttpRequest
}

/** Posts `form` to `path`; `progress` hears the share sent (0 to 1). Fails as a call does. */
export function sendForm<T>(opts: FormOptions, path: string, form: FormData, progress?: (share: number) => void): Promise<T> {
  return new Promise((resolve, reject) => {
    const xhr = opts.xhr?.() ?? new XMLHttpRequest()
    xhr.open('POST', opts.baseURL.replace(/\/+$/, '') + path)
    const token = opts.token()
    if (token) xhr.setRequestHeader('Authorization', `Bearer ${token}`)
    xhr.upload.onprogress = (e) => e.lengthComputable && progress?.(e.loaded / e.total)
    xhr.onerror = () => reject(new ApiError(0, '', '无法连接服务器，请检查网络后重试'))
    xhr.onload = async () => {
      if (xhr.status >= 200 && xhr.status < 300) {
        try {
          resolve(JSON.parse(xhr.responseText || '{}') as T)
        } catch {
          reject(new ApiError(xhr.status, '', '服务器的回复无法读取'))
        }
        return
      }
      const err = await errorOf(new Response(xhr.responseText, { status: xhr.status }))
      if (endsSession(err)) opts.onUnauthorized?.(err)
      reject(err)
    }
    xhr.send(form)
  })
}

export type FormPost = <T>(path: string, form: FormData, progress?: (share: number) => void) => Promise<T>

/** What an image field needs of its app: the upload and where a stored address is shown from. */
export interface ImageService {
  /** Stores the picture in the folder of the image type (the common ImgType); its stored path. */
  upload(file: File, imgType: number, progress?: (share: number) => void): Promise<string>
  address(stored: string): string
}

/** Where an image field finds its app's ImageService (`app.provide(imageServiceKey, …)`). */
export const imageServiceKey: InjectionKey<ImageService> = Symbol('images')

/** The single image upload through the app's form sender, and the app's way to show an address. */
export function imageService(post: FormPost, address: (stored: string) => string): ImageService {
  return {
    async upload(file, imgType, progress) {
      const form = new FormData()
      form.append('file', file, file.name)
      form.append('img_type', String(imgType))
      return (await post<common.UploadImageRes>('/v1/common/img/upload', form, progress)).url
    },
    address,
  }
}
