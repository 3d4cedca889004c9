// The collection rules of the four kinds of content: which properties make a collected item a
// duplicate, and which a second collection updates.
export type CollectKind = 'video' | 'atlas' | 'article' | 'person'

export interface CollectKindInfo {
  putRules: [number, string][]
  updateRules: [number, string][]
  /** Videos only: whether only newer data updates an item. */
  updateType: boolean
  /** Persons have no entry time. */
  putInTime: boolean
  /** The random range list: plays for content, views for persons. */
  randomLabel: string
  /** Videos: decimal scores; atlases and articles: whole numbers; persons: none. */
  score: 'float' | 'int' | null
}

const ownedRules: [number, string][] = [
  [0, '名称'],
  [1, '分类'],
  [2, '作者'],
]

// Atlases and articles differ only in what their body is called.
function owned(body: string): CollectKindInfo {
  return {
    putRules: ownedRules,
    updateRules: [
      [0, body],
      [1, '封面'],
      [2, '标签'],
      [3, '简介'],
    ],
    updateType: false,
    putInTime: true,
    randomLabel: '随机播放量',
    score: 'int',
  }
}

export const collectKinds: Record<CollectKind, CollectKindInfo> = {
  video: {
    putRules: [
      [0, '名称'],
      [1, '分类'],
      [2, '主演'],
      [3, '导演'],
      [4, '年份'],
      [5, '地区'],
      [6, '语言'],
    ],
    updateRules: [
      [0, '更新时间'],
      [1, '播放地址'],
      [2, '主演'],
      [3, '导演'],
      [4, '年份'],
      [5, '地区'],
      [7, '完结状态'],
      [8, '上映时间'],
      [9, '连载集数'],
      [10, '总集数'],
      [11, '时长'],
      [12, '豆瓣评分'],
      [13, 'IMDb 评分'],
      [14, '备注'],
      [15, '封面'],
      [16, '简介'],
      [17, '别名'],
      [18, '标签'],
    ],
    updateType: true,
    putInTime: true,
    randomLabel: '随机播放量',
    score: 'float',
  },
  atlas: owned('图片资源'),
  article: owned('内容'),
  person: {
    putRules: [
      [0, '姓名'],
      [1, '分类'],
      [2, '性别'],
    ],
    updateRules: [
      [0, '头像'],
      [1, '别名'],
      [2, '英文名'],
      [3, '地区'],
      [4, '性别'],
      [5, '血型'],
      [7, '星座'],
      [8, '身高'],
      [9, '体重'],
      [10, '国籍'],
      [11, '生日'],
      [12, '出生地'],
      [13, '职业'],
      [14, '经纪公司'],
      [15, '微博'],
      [16, '毕业院校'],
      [17, '代表作'],
      [18, '明星关系'],
      [19, '简介'],
      [20, '详细资料'],
    ],
    updateType: false,
    putInTime: false,
    randomLabel: '随机浏览量',
    score: null,
  },
}
