// The advertising kinds: the console's path of each, the contract's number, the name the server
// builds its preview picture names from, and whether the kind is placed on positions.
export interface AdKind {
  path: string
  type: number
  name: string
  placed: boolean
}

export const adKinds: AdKind[] = [
  { path: 'start', type: 1, name: '启动广告', placed: false },
  { path: 'popup', type: 2, name: '弹窗广告', placed: false },
  { path: 'carousel', type: 3, name: '轮播广告', placed: true },
  { path: 'banner', type: 4, name: '横幅广告', placed: true },
  { path: 'bottom', type: 5, name: '底部浮层广告', placed: false },
  { path: 'before-play', type: 6, name: '播放前广告', placed: false },
  { path: 'pause', type: 7, name: '播放暂停广告', placed: false },
  { path: 'column', type: 8, name: '专栏广告', placed: false },
]

/** The embedded preview of a kind, or of a kind at one position for the placed kinds. */
export function previewOf(kind: AdKind, position = ''): string {
  return `/resource/images/${kind.name}${kind.placed && position ? `-${position}` : ''}.jpg`
}
