import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'
import { elementPlusOnDemand } from '../shared/build/element_plus'

// The server serves this bundle under "/web/"; the build writes where CMake says (--outDir).
export default defineConfig({
  base: '/web/',
  plugins: [vue(), elementPlusOnDemand()],
  // `npm run dev`: the API of a server started apart (LR_API, default the shipped address).
  server: {
    proxy: { '/v1': process.env.LR_API ?? 'http://127.0.0.1:8000' },
  },
  build: {
    target: 'es2022',
    chunkSizeWarningLimit: 1500,
    reportCompressedSize: false,
  },
})
