// The image field of the console's forms and the editor's properties.
export { default as ImageField } from './ImageField.vue'
export { imageService, imageServiceKey, sendForm, type FormOptions, type ImageService } from './api/form'
