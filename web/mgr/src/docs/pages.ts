// The documentation pages: each shows one Markdown file of "docs/" by default and links the others.
export const docs: Record<string, { title: string; page: string }> = {
  changeLog: { title: '更新日志', page: 'changeLog.html' },
  daily: { title: '日常记录', page: 'daily.html' },
  todo: { title: '待办事项', page: 'todo.html' },
  views: { title: '界面说明', page: 'changeLog.html?doc=views' },
}
