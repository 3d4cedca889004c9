import { createApp } from 'vue'
import { installElementKit } from '@lumenreel/shared/element_kit'
import { loadAppSettings } from '@lumenreel/shared/app_settings'
import App from './App.vue'
import { imageServiceKey } from '@lumenreel/shared/api/form'
import { images, initApi } from './api'
import './style.css'

// The editor is one with the console: it calls the API the console's settings name.
const settings = await loadAppSettings('/mgr/app.json')
initApi(settings.baseURL)
installElementKit(createApp(App)).provide(imageServiceKey, images).mount('#app')
