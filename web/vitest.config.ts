import { defineConfig } from 'vitest/config'

// Unit tests of the shared logic, the editor's and the H5 site's; they read the API types the build generates.
export default defineConfig({
  test: {
    include: ['shared/src/**/*.test.ts', 'editor/src/**/*.test.ts', 'h5/src/**/*.test.ts'],
    environment: 'node',
  },
})
