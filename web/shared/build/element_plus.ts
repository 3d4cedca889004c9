// The console's and the editor's build: each screen's chunk imports the Element Plus components
// (and their style sheets) its templates name, instead of the whole kit in the entry, whose
// compiling a repeat visit's first paint waited on.
import components from 'unplugin-vue-components/vite'
import { ElementPlusResolver } from 'unplugin-vue-components/resolvers'

export const elementPlusOnDemand = () =>
  components({ resolvers: [ElementPlusResolver({ importStyle: 'css' })], dts: false })
