export * from './client'
export type * from '../../gen/api'
