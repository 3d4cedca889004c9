import { createRouter, createWebHistory } from 'vue-router'
import Home from './views/Home.vue'

// Each view but home is its own chunk, loaded when first opened.
export const router = createRouter({
  history: createWebHistory(import.meta.env.BASE_URL),
  scrollBehavior: (_to, _from, saved) => saved ?? { top: 0 },
  routes: [
    { path: '/', name: 'home', component: Home, meta: { tab: 'home' } },
    { path: '/search', name: 'search', component: () => import('./views/Search.vue') },
    { path: '/videos/:categ?', name: 'videos', component: () => import('./views/VideoBrowse.vue'), meta: { tab: 'videos' } },
    { path: '/video/:id', name: 'video', component: () => import('./views/VideoPage.vue') },
    { path: '/person/:id', name: 'person', component: () => import('./views/PersonPage.vue') },
    { path: '/atlases', name: 'atlases', component: () => import('./views/WorkBrowse.vue'), props: { kind: 'atlas' }, meta: { tab: 'atlases' } },
    { path: '/atlas/:id', name: 'atlas', component: () => import('./views/AtlasPage.vue') },
    { path: '/articles', name: 'articles', component: () => import('./views/WorkBrowse.vue'), props: { kind: 'article' }, meta: { tab: 'articles' } },
    { path: '/article/:id', name: 'article', component: () => import('./views/ArticlePage.vue') },
    { path: '/article/:id/read/:chapter', name: 'reader', component: () => import('./views/ChapterReader.vue') },
    { path: '/favourites', name: 'favourites', component: () => import('./views/Favourites.vue'), meta: { tab: 'favourites' } },
    { path: '/settings', name: 'settings', component: () => import('./views/SettingsPage.vue') },
    { path: '/:rest(.*)', redirect: '/' },
  ],
})
