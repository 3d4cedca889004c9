// The image field of the console's forms and the editor's properties; the app provides its
// ImageService under `imageServiceKey` (`api/form.ts`).
export { default as ImageField } from './ImageField.vue'
