import { createApp } from 'vue'
import ElementPlus from 'element-plus'
import zhCn from 'element-plus/es/locale/lang/zh-cn.mjs'
import 'element-plus/dist/index.css'
import { loadAppSettings } from '@lumenreel/shared/app_settings'
import App from './App.vue'
import { imageServiceKey } from '@lumenreel/shared/api/form'
import { images, initApi } from './api'
import { router } from './router'
import './style.css'

initApi(loadAppSettings(import.meta.env.BASE_URL + 'app.json'), router)
createApp(App).use(ElementPlus, { locale: zhCn }).use(router).provide(imageServiceKey, images).mount('#app')
