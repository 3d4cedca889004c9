// The operations screens in one browser: advertising under the kinds' limits, page templates with
// their recycle bin, and a backup restored over deleted rows. The test reads the effects from the
// database and the platform.
import { runCase } from '../lib/console.mjs'
import { advertisingSteps } from './steps/advertising.mjs'
import { backupSteps } from './steps/backups.mjs'
import { templateSteps } from './steps/templates.mjs'

await runCase('operations_screens', async (page) => {
  await advertisingSteps(page)
  await templateSteps(page)
  await backupSteps(page)
})
