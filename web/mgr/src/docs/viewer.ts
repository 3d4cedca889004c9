// The documentation pages: each renders one Markdown file of "docs/" (its own by default, another
// with "?doc=NAME"), sanitised, under a bar that links all of them.
import DOMPurify from 'dompurify'
import { marked } from 'marked'
import { docs } from './pages'
import './viewer.css'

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
    const html = await marked.parse(await reply.text())
    article.innerHTML = DOMPurify.sanitize(html)
  } catch {
    article.textContent = '文档读取失败，请稍后重试。'
  }
}

void show()
