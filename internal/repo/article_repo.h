// The article repository: the article rows (t_article) and their text chapters
// (t_article_chapter, the text in f_url), built as every chaptered module's repository is.
#pragma once

#include <cstdint>

#include "internal/constant/types.h"
#include "internal/model/article.h"
#include "internal/model/article_chapter.h"
#include "internal/repo/chaptered_repo.h"

namespace lr::repo {

struct ArticleRows {
  using Item = model::Article;
  using Chapter = model::ArticleChapter;
  static constexpr auto kChapterOwner = &Chapter::article_id;
  static constexpr auto kChapterText = &Chapter::content;
  static constexpr int32_t kModule = constant::kModuleArticle;
  static constexpr const char* kNotFound = "文章不存在";
  static constexpr const char* kDeleteGone =
      "delete article err: articleId not exist, articleIds: ";
};

using ArticleRepo = ChapteredRepo<ArticleRows>;

}  // namespace lr::repo
