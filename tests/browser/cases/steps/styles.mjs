// The shipped styles put into the server's style folder, as the install does.
import { copyFileSync, mkdirSync, readdirSync } from 'node:fs'
import { join } from 'node:path'

export function installShippedStyles(dir) {
  const shipped = join(process.env.LR_WEB_DIR, '..', 'resource', 'template_style')
  mkdirSync(dir, { recursive: true })
  for (const f of readdirSync(shipped)) copyFileSync(join(shipped, f), join(dir, f))
}
