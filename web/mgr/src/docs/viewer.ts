// The documentation pages: each renders one Markdown file of "docs/" (its own by default, another
// with "?doc=NAME"), sanitised, under a bar that links all of them.
import DOMPurify from 'dompurify'
import { marked } from 'marked'
import { createClient } from '@lumenreel/shared/api/index'
import { loadAppSettings } from '@lumenreel/shared/app_settings'
import { docs } from './pages'
import './viewer.css'

// The version the server runs, as the first page shows it; '' when it cannot be read (not
// signed in, say).
async function runningVersion(): Promise<string> {
  try {
    const { baseURL } = await loadAppSettings('app.json')
    const client = createClient({ baseURL, token: () => localStorage.getItem('lumenreel.mgr.token') })
    return (await client.call('/v1/common/first_page/info')).system_info?.version ?? ''
  } catch {
    return ''
  }
}

// The change log opens at the notes of the running version, marked as such.
function markRunning(article: HTMLElement, version: string): void {
  if (!version) return
  const note = document.createElement('p')
  note.className = 'running'
  note.dataset.test = 'running-version'
  const heading = [...article.querySelectorAll('h2')].find((h) => h.textContent?.trim() === version)
  note.textContent = heading ? `当前运行版本：${version}` : `当前运行版本：${version}（本版本暂无更新说明）`
  article.prepend(note)
  if (heading) {
    heading.classList.add('current-version')
    heading.textContent = `${version}（当前版本）`
  }
}

async function show(): Promise<void> {
  const own = document.body.dataset.doc ?? 'changeLog'
  const asked = new URLSearchParams(location.search).get('doc') ?? own
  const name = asked in docs ? asked : own
  const main = document.getElementById('doc')!
  const nav = document.createElement('nav')
  for (const [key, d] of Object.entries(docs)) {
    const a = document.createElement('a')
    a.href = d.page
    a.textContent = d.title
    if (key === name) a.className = 'current'
    nav.append(a)
  }
  const article = document.createElement('article')
  main.replaceChildren(nav, article)
  document.title = `${docs[name]!.title} · lumenreel`
  try {
    const reply = await fetch(`docs/${name}.md`, { cache: 'no-store' })
    if (!reply.ok) throw new Error(String(reply.status))
    const version = name === 'changeLog' ? runningVersion() : Promise.resolve('')
    const html = await marked.parse(await reply.text())
    article.innerHTML = DOMPurify.sanitize(html)
    markRunning(article, await version)
  } catch {
    article.textContent = '文档读取失败，请稍后重试。'
  }
}

void show()
