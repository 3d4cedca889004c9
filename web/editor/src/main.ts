import { createApp } from 'vue'
import ElementPlus from 'element-plus'
import zhCn from 'element-plus/es/locale/lang/zh-cn.mjs'
import 'element-plus/dist/index.css'
import { loadAppSettings } from '@lumenreel/shared/app_settings'
import App from './App.vue'
import { imageServiceKey } from '@lumenreel/shared/api/form'
import { images, initApi } from './api'
import './style.css'

// The editor is one with the console: it calls the API the console's settings name.
const settings = await loadAppSettings('/mgr/app.json')
initApi(settings.baseURL)
createApp(App).use(ElementPlus, { locale: zhCn }).provide(imageServiceKey, images).mount('#app')
