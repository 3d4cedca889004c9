// Names the catalogue screens share.
import type { Choice } from '../../components/crud/describe'

/** The module numbering of the whole system, as the tag import's workbook names them. */
export const moduleChoices: Choice[] = [
  { value: 1, label: '影片' },
  { value: 2, label: '图集' },
  { value: 3, label: '文章' },
  { value: 4, label: '影人' },
  { value: 5, label: '角色' },
]

/** Where a category or album shows: bits of PositionType. */
export const positionChoices: Choice[] = [
  { value: 1, label: '顶部' },
  { value: 2, label: '首页' },
]

export const priceTypeChoices: Choice[] = [
  { value: 1, label: '免费' },
  { value: 2, label: '付费（会员）' },
  { value: 3, label: '单片付费' },
]
