// The side menu: one entry per management screen. An entry without a screen opens an empty page
// with its title until its screen is built; to add one, give the entry its `view`.
import { defineComponent, h, type Component } from 'vue'
import {
  Box,
  Document,
  Download,
  Files,
  HomeFilled,
  Location,
  Picture,
  Promotion,
  Setting,
  User,
  VideoCamera,
} from '@element-plus/icons-vue'

export interface MenuEntry {
  title: string
  /** The screen's path below the console's base; groups have none. */
  path?: string
  icon?: Component
  view?: () => Promise<Component | { default: Component }>
  children?: MenuEntry[]
}

const advertisingKinds: [string, string][] = [
  ['start', '启动广告'],
  ['popup', '弹窗广告'],
  ['carousel', '轮播广告'],
  ['banner', '横幅广告'],
  ['bottom', '底部浮层广告'],
  ['before-play', '播放前广告'],
  ['pause', '播放暂停广告'],
  ['column', '专栏广告'],
]

export const menu: MenuEntry[] = [
  { title: '首页', path: '/home', icon: HomeFilled, view: () => import('./views/Home.vue') },
  {
    title: '视频管理',
    icon: VideoCamera,
    children: [
      { title: '视频列表', path: '/video/list', view: () => import('./views/content/video/VideoList.vue') },
      { title: '视频分类', path: '/video/categ', view: () => categTree('video', '视频分类') },
      { title: '视频类型', path: '/video/type', view: () => typeList('video', '视频类型') },
      { title: '视频专辑', path: '/video/album', view: () => albumList('video', '视频专辑') },
      { title: '地区管理', path: '/video/area', view: () => import('./views/content/taxonomy/AreaList.vue') },
      { title: '选项列表', path: '/video/option', view: () => import('./views/content/taxonomy/OptionLists.vue') },
      { title: '影人管理', path: '/video/person', view: () => import('./views/content/person/PersonList.vue') },
      { title: '影人分类', path: '/video/person-categ', view: () => import('./views/content/person/PersonCategList.vue') },
      { title: '角色管理', path: '/video/role', view: () => import('./views/content/person/RoleList.vue') },
    ],
  },
  {
    title: '图集管理',
    icon: Picture,
    children: [
      { title: '图集列表', path: '/picture/list', view: () => import('./views/content/article/PictureList.vue') },
      { title: '图集分类', path: '/picture/categ', view: () => categTree('picture', '图集分类') },
      { title: '图集类型', path: '/picture/type', view: () => typeList('picture', '图集类型') },
      { title: '图集专辑', path: '/picture/album', view: () => albumList('picture', '图集专辑') },
    ],
  },
  {
    title: '文章管理',
    icon: Document,
    children: [
      { title: '文章列表', path: '/article/list', view: () => import('./views/content/article/ArticleList.vue') },
      { title: '文章分类', path: '/article/categ', view: () => categTree('article', '文章分类') },
      { title: '文章类型', path: '/article/type', view: () => typeList('article', '文章类型') },
      { title: '文章专辑', path: '/article/album', view: () => albumList('article', '文章专辑') },
    ],
  },
  {
    title: '站点与标签',
    icon: Location,
    children: [
      { title: '站点管理', path: '/site', view: () => import('./views/content/SiteList.vue') },
      { title: '标签管理', path: '/tag', view: () => import('./views/content/TagList.vue') },
    ],
  },
  {
    title: '采集管理',
    icon: Download,
    children: [
      { title: '采集源', path: '/collect/sources', view: () => import('./views/collect/SourceList.vue') },
      { title: '采集任务', path: '/collect/tasks', view: () => import('./views/collect/CollectTasks.vue') },
      { title: '采集记录', path: '/collect/logs', view: () => import('./views/collect/CollectLogs.vue') },
    ],
  },
  {
    title: '广告管理',
    icon: Promotion,
    children: [
      { title: '广告库', path: '/advertising/library', view: () => import('./views/advertising/AdLibraries.vue') },
      ...advertisingKinds.map(([kind, title]) => ({ title, path: `/advertising/${kind}`, view: () => import('./views/advertising/AdKind.vue') })),
    ],
  },
  { title: '模板管理', path: '/template', icon: Files, view: () => import('./views/template/Templates.vue') },
  {
    title: '数据备份',
    icon: Box,
    children: [
      { title: '备份管理', path: '/backups', view: () => import('./views/backups/Backups.vue') },
      { title: '回收站', path: '/recycle', view: () => import('./views/template/TemplateRecycle.vue') },
    ],
  },
  {
    title: '系统管理',
    icon: Setting,
    children: [
      { title: '系统设置', path: '/system/settings', view: () => import('./views/system/Settings.vue') },
      { title: '自定义设置', path: '/system/custom-sets', view: () => import('./views/system/CustomSets.vue') },
      { title: '播放线路', path: '/system/play-lines', view: () => import('./views/system/PlayLines.vue') },
      { title: '域名替换', path: '/system/domain', view: () => import('./views/system/DomainReplace.vue') },
      { title: '版本升级', path: '/system/upgrade', view: () => import('./views/system/Upgrade.vue') },
    ],
  },
  {
    title: '账号管理',
    icon: User,
    children: [
      { title: '管理员列表', path: '/admin/list', view: () => import('./views/AdminList.vue') },
      { title: '登录记录', path: '/admin/login-records', view: () => import('./views/LoginRecords.vue') },
    ],
  },
]

// One category screen and one type screen serve the three modules.
type Module = 'video' | 'picture' | 'article'
function categTree(module: Module, title: string) {
  return import('./views/content/taxonomy/CategTree.vue').then((m) => defineComponent({ name: `${module}Categ`, setup: () => () => h(m.default, { module, title }) }))
}
function albumList(module: Module, title: string) {
  return import('./views/content/taxonomy/AlbumList.vue').then((m) => defineComponent({ name: `${module}Album`, setup: () => () => h(m.default, { module, title }) }))
}
function typeList(module: Module, title: string) {
  return import('./views/content/taxonomy/TypeList.vue').then((m) => defineComponent({ name: `${module}Type`, setup: () => () => h(m.default, { module, title }) }))
}

/** Every screen entry, with the titles of the groups above it (for the breadcrumbs). */
export function screens(entries: MenuEntry[] = menu, trail: string[] = []): { entry: MenuEntry; trail: string[] }[] {
  return entries.flatMap((e) =>
    e.children ? screens(e.children, [...trail, e.title]) : e.path ? [{ entry: e, trail: [...trail, e.title] }] : [],
  )
}
