import { defineConfig } from 'vitest/config'

// Unit tests of the shared logic; they read the API types the build generates.
export default defineConfig({
  test: {
    include: ['shared/src/**/*.test.ts', 'mgr/src/**/*.test.ts'],
    environment: 'node',
  },
})
