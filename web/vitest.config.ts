import { defineConfig } from 'vitest/config'

// Unit tests of the shared logic and the editor's; they read the API types the build generates.
export default defineConfig({
  test: {
    include: ['shared/src/**/*.test.ts', 'editor/src/**/*.test.ts'],
    environment: 'node',
  },
})
