import { createApp } from 'vue'
import { installElementKit } from '@lumenreel/shared/element_kit'
import { loadAppSettings } from '@lumenreel/shared/app_settings'
import App from './App.vue'
import { imageServiceKey } from '@lumenreel/shared/api/form'
import { images, initApi } from './api'
import { router } from './router'
import './style.css'

initApi(loadAppSettings(import.meta.env.BASE_URL + 'app.json'), router)
installElementKit(createApp(App)).use(router).provide(imageServiceKey, images).mount('#app')
