import { createApp } from 'vue'
import { ElMessage, ElMessageBox, provideGlobalConfig } from 'element-plus'
import zhCn from 'element-plus/es/locale/lang/zh-cn.mjs'
import 'element-plus/es/components/message/style/css'
import 'element-plus/es/components/message-box/style/css'
import { loadAppSettings } from '@lumenreel/shared/app_settings'
import App from './App.vue'
import { imageServiceKey } from '@lumenreel/shared/api/form'
import { images, initApi } from './api'
import './style.css'

// The editor is one with the console: it calls the API the console's settings name.
const settings = await loadAppSettings('/mgr/app.json')
initApi(settings.baseURL)
const app = createApp(App)
// The kit's texts in Chinese; the message and dialog calls take the app's context for them.
provideGlobalConfig({ locale: zhCn }, app, true)
app.use(ElMessage).use(ElMessageBox).provide(imageServiceKey, images).mount('#app')
