import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { defineConfig, type Plugin } from 'vite'
import vue from '@vitejs/plugin-vue'
import { screenChunks } from '../shared/build/screen_chunks'

const here = (name: string) => fileURLToPath(new URL(name, import.meta.url))

// The settings template the deployment fills in; it ships exactly as it is kept in resource/h5.
const settingsFile = here('../../resource/h5/lib/config/config.json')

// A 16×16 icon in the site's colour, drawn here so that no binary file is kept in the tree.
function favicon(): Buffer {
  const size = 16
  const pixels = Buffer.alloc(size * size * 4)
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const edge = x === 0 || y === 0 || x === size - 1 || y === size - 1
      const play = x >= 6 && x <= 11 && Math.abs(y - 7.5) <= (x - 5) * 0.75
      const [b, g, r] = play ? [255, 255, 255] : edge ? [0, 0, 0] : [0x3c, 0x52, 0xee]
      pixels.set([b, g, r, edge ? 0 : 255], (y * size + x) * 4)
    }
  }
  // Rows bottom-up, then the transparency mask (all opaque, the alpha channel decides).
  const rows = Buffer.concat([...Array(size).keys()].reverse().map((y) => pixels.subarray(y * size * 4, (y + 1) * size * 4)))
  const mask = Buffer.alloc(size * 4)
  const info = Buffer.alloc(40)
  info.writeUInt32LE(40, 0)
  info.writeInt32LE(size, 4)
  info.writeInt32LE(size * 2, 8)
  info.writeUInt16LE(1, 12)
  info.writeUInt16LE(32, 14)
  info.writeUInt32LE(rows.length + mask.length, 20)
  const image = Buffer.concat([info, rows, mask])
  const head = Buffer.alloc(22)
  head.writeUInt16LE(1, 2)
  head.writeUInt16LE(1, 4)
  head.writeUInt8(size, 6)
  head.writeUInt8(size, 7)
  head.writeUInt16LE(1, 10)
  head.writeUInt16LE(32, 12)
  head.writeUInt32LE(image.length, 14)
  head.writeUInt32LE(22, 18)
  return Buffer.concat([head, image])
}

function bundleFiles(): Plugin {
  let outDir = ''
  return {
    name: 'lr-h5-bundle-files',
    configResolved(c) {
      outDir = c.build.outDir
    },
    // `npm run dev` serves the same two files.
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        if (req.url === '/h5/lib/config/config.json') {
          res.setHeader('Content-Type', 'application/json')
          res.end(readFileSync(settingsFile))
        } else if (req.url === '/h5/favicon.ico') {
          res.setHeader('Content-Type', 'image/x-icon')
          res.end(favicon())
        } else next()
      })
    },
    writeBundle() {
      const to = join(outDir, 'lib/config/config.json')
      mkdirSync(dirname(to), { recursive: true })
      copyFileSync(settingsFile, to)
      mkdirSync(outDir, { recursive: true })
      writeFileSync(join(outDir, 'favicon.ico'), favicon())
    },
  }
}

// The server serves this bundle under "/h5/", the compiled views under "h5/static/"; the build
// writes where CMake says (--outDir).
export default defineConfig({
  base: '/h5/',
  plugins: [vue(), bundleFiles()],
  server: {
    proxy: {
      '/v1': process.env.LR_API ?? 'http://127.0.0.1:8000',
      '/share': process.env.LR_API ?? 'http://127.0.0.1:8000',
    },
  },
  build: {
    target: 'es2022',
    assetsDir: 'static',
    chunkSizeWarningLimit: 800,
    reportCompressedSize: false,
    // The home's modules in one chunk (and one style sheet) instead of some thirty small files,
    // which over six connections came one round trip after another on a slow line.
    rollupOptions: { output: { codeSplitting: screenChunks(here('./index.html')) } },
  },
})
