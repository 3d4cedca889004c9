import { createRouter, createWebHistory, type RouteRecordRaw } from 'vue-router'
import { screens } from './menu'
import { signedIn } from './session'
import { mayLeavePage } from '@lumenreel/shared/leave_guard'
import { loadBranding, pageTitle } from './branding'
// In the entry, not a chunk of its own: the sign-in is the first screen of most visits, and a
// chunk would be fetched only once the entry has run.
import Login from './views/Login.vue'

const children: RouteRecordRaw[] = screens().map(({ entry, trail }) => ({
  path: entry.path!.slice(1),
  component: entry.view ?? (() => import('./views/Pending.vue')),
  meta: { title: entry.title, trail },
}))

export const router = createRouter({
  history: createWebHistory(import.meta.env.BASE_URL),
  routes: [
    { path: '/login', name: 'login', component: Login, meta: { open: true, title: '登录' } },
    { path: '/', component: () => import('./layout/Frame.vue'), redirect: '/home', children },
    { path: '/:rest(.*)*', redirect: '/home' },
  ],
})

router.beforeEach(async (to, from) => {
  // A changed form asks before another screen replaces it (a menu entry, Back, Forward). Once the
  // session has ended nothing can be saved, so sign-in opens without asking. A change of the
  // query alone (a sort) keeps the screen and its form.
  if (from.matched.length && to.path !== from.path && signedIn() && !(await mayLeavePage())) return false
  if (!to.meta.open && !signedIn()) return { name: 'login', query: { redirect: to.fullPath } }
  if (to.name === 'login' && signedIn()) return { path: '/home' }
  return true
})

router.afterEach((to) => {
  document.title = pageTitle(String(to.meta.title ?? ''))
  if (signedIn()) void loadBranding()
})

declare module 'vue-router' {
  interface RouteMeta {
    title?: string
    trail?: string[]
    open?: boolean
  }
}
