import { fileURLToPath } from 'node:url'
import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'

const here = (name: string) => fileURLToPath(new URL(name, import.meta.url))

// The server serves this bundle under "/mgr/"; the build writes where CMake says (--outDir).
export default defineConfig({
  base: '/mgr/',
  plugins: [vue()],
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
        changeLog: here('./changeLog.html'),
        daily: here('./daily.html'),
        todo: here('./todo.html'),
      },
    },
  },
})
