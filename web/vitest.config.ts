import { defineConfig } from 'vitest/config'

// Unit tests of the shared logic and of each app's; they read the API types the build generates.
export default defineConfig({
  test: {
    include: ['shared/src/**/*.test.ts', 'shared/build/**/*.test.ts', 'mgr/src/**/*.test.ts', 'editor/src/**/*.test.ts', 'h5/src/**/*.test.ts'],
    environment: 'node',
  },
})
