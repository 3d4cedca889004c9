import { createApp } from 'vue'
import 'vant/es/style/base.css'
import App from './App.vue'
import { loadAds } from './ads'
import { router } from './router'
import { startSite } from './site'
import './style.css'

await startSite()
void loadAds()
createApp(App).use(router).mount('#app')
