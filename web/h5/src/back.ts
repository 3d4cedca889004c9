// ‹ returns to the page the viewer came from within the site. A page opened from a shared link
// has none: going back would leave the site, so it goes to the site's home instead.
import type { Router } from 'vue-router'

export function goBack(router: Router): void {
  if (router.options.history.state.back) router.back()
  else void router.replace('/')
}
