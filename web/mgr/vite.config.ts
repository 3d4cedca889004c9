import { readFileSync, rmSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { defineConfig, type Plugin } from 'vite'
import vue from '@vitejs/plugin-vue'
import { elementPlusOnDemand } from '../shared/build/element_plus'
import { screenChunks } from '../shared/build/screen_chunks'
import { docs } from './src/docs/pages.ts'

const here = (name: string) => fileURLToPath(new URL(name, import.meta.url))

// Each document with a page of its own ("changeLog.html") is docs.html under its name and title.
const ownPages = Object.entries(docs).filter(([name, d]) => d.page === `${name}.html`)
const docPage = (html: string, name: string) => html.replaceAll('__DOC_NAME__', name).replaceAll('__DOC_TITLE__', docs[name]!.title)

function docPages(): Plugin {
  let outDir = ''
  return {
    name: 'lr-doc-pages',
    configResolved: (c) => void (outDir = c.build.outDir),
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const name = /^\/mgr\/(\w+)\.html(\?|$)/.exec(req.url ?? '')?.[1]
        if (!name || !ownPages.some(([n]) => n === name)) return next()
        server
          .transformIndexHtml(req.url!, docPage(readFileSync(here('./docs.html'), 'utf8'), name))
          .then((html) => res.setHeader('Content-Type', 'text/html').end(html), next)
      })
    },
    writeBundle() {
      const built = join(outDir, 'docs.html')
      const html = readFileSync(built, 'utf8')
      for (const [name, d] of ownPages) writeFileSync(join(outDir, d.page), docPage(html, name))
      rmSync(built)
    },
  }
}

// The server serves this bundle under "/mgr/"; the build writes where CMake says (--outDir).
export default defineConfig({
  base: '/mgr/',
  plugins: [vue(), elementPlusOnDemand(), docPages()],
  // `npm run dev`: the API of a server started apart (LR_API, default the shipped address).
  server: {
    proxy: { '/v1': process.env.LR_API ?? 'http://127.0.0.1:8000' },
  },
  build: {
    target: 'es2022',
    chunkSizeWarningLimit: 1500,
    reportCompressedSize: false,
    rollupOptions: {
      input: {
        index: here('./index.html'),
        docs: here('./docs.html'),
      },
      output: { codeSplitting: screenChunks(here('./index.html'), [here('./docs.html')]) },
    },
  },
})
