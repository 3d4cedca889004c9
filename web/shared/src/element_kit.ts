// What the console and the editor take of Element Plus besides the components their templates
// name (see shared/build/element_plus.ts): the kit's Chinese texts, and the message and dialog
// calls, which no template names and which take the app's context for those texts.
import type { App } from 'vue'
import { ElMessage, ElMessageBox, provideGlobalConfig } from 'element-plus'
import zhCn from 'element-plus/es/locale/lang/zh-cn.mjs'
import 'element-plus/es/components/message/style/css'
import 'element-plus/es/components/message-box/style/css'

export function installElementKit(app: App): App {
  provideGlobalConfig({ locale: zhCn }, app, true)
  return app.use(ElMessage).use(ElMessageBox)
}
