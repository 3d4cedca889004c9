// The pages the operator designed in the template, rendered with the shared renderers: the
// design's global settings with the template's own sites where the design leaves them unset, and
// what the viewer taps opened in this site.
import { computed, toValue, type MaybeRefOrGetter } from 'vue'
import { useRouter } from 'vue-router'
import { readData } from '@lumenreel/shared/design/encoding'
import type { OpenTarget, RenderContext } from '@lumenreel/shared/design/renderers'
import type { PageKind } from '@lumenreel/shared/design/schema'
import { openUrl } from './ads'
import { designClient } from './apiForDesign'
import { site } from './site'

// Read once for every view that shows a page of it.
const reading = computed(() => readData(site.template?.data ?? ''))
const design = computed(() => (reading.value.kind === 'ok' ? reading.value.design : null))

/** The design's page of a kind, if the operator made one. */
export function designPage(kind: PageKind) {
  return design.value?.pages.find((p) => p.kind === kind) ?? null
}

const or = (a: string, b: string) => (a && a !== '0' ? a : b)

export function useDesignPage(kind: MaybeRefOrGetter<PageKind>, category: MaybeRefOrGetter<string> = '', watching: MaybeRefOrGetter<string> = '') {
  const router = useRouter()
  const page = computed(() => designPage(toValue(kind)))

  const ctx = computed<RenderContext | null>(() => {
    const d = design.value
    if (!d) return null
    return {
      api: designClient,
      global: {
        ...d.global,
        video_site_id: or(d.global.video_site_id, site.videoSite),
        article_site_id: or(d.global.article_site_id, site.articleSite),
        picture_site_id: or(d.global.picture_site_id, site.pictureSite),
        adv_lib_id: or(d.global.adv_lib_id, site.advLib),
      },
      open,
      category: toValue(category) || undefined,
      watching: toValue(watching) || undefined,
    }
  })

  function open(t: OpenTarget) {
    switch (t.kind) {
      case 'video':
      case 'atlas':
      case 'article':
      case 'person':
        void router.push(`/${t.kind}/${t.id}`)
        break
      case 'category':
        void router.push(t.module === 'video' ? `/videos/${t.id}` : { path: t.module === 'atlas' ? '/atlases' : '/articles', query: { categ: t.id } })
        break
      case 'search':
        void router.push({ path: '/search', query: { q: t.keyword } })
        break
      case 'link':
        openUrl(t.url)
        break
    }
  }

  return { reading, page, ctx }
}
