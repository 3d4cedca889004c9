#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// One text chapter of an article; the text is kept in column f_url.
// clang-format off
#define LR_ARTICLE_CHAPTER_COLUMNS(X)                                                              \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(int64_t, article_id, ArticleID, "INTEGER", .not_null = true,                                   \
    .indexes = {{"i_article_chapter_id", false, 4}, {"i_lr_article_chapter_num", false, 2}})       \
  X(int64_t, number, Number, "INTEGER", .not_null = true,                                          \
    .indexes = {{"i_lr_article_chapter_num", false, 6}})                                           \
  X(std::string, name, Name, "TEXT")                                                               \
  X##_AS(std::string, content, Content, "f_url", "content", "TEXT")                                \
  LR_MODEL_STAMP_COLUMNS(X)                                                                        \
  LR_MODEL_DELETED_AT(X, {"i_article_chapter_id", false, 2},                                       \
                      {"i_lr_article_chapter_num", false, 4})
// clang-format on
LR_MODEL_TABLE(ArticleChapter, "t_article_chapter", "文章章节表", LR_ARTICLE_CHAPTER_COLUMNS);

}  // namespace lr::model
