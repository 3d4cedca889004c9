#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// One chapter of an atlas: its image addresses joined by "\n".
// clang-format off
#define LR_PICTURE_CHAPTER_COLUMNS(X)                                                              \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(int64_t, picture_id, PictureID, "INTEGER", .not_null = true,                                   \
    .indexes = {{"i_picture_chapter_id", false, 4}, {"i_lr_picture_chapter_num", false, 2}})       \
  X(int64_t, number, Number, "INTEGER", .not_null = true,                                          \
    .indexes = {{"i_lr_picture_chapter_num", false, 6}})                                           \
  X(std::string, name, Name, "TEXT")                                                               \
  X(std::string, url, URL, "TEXT")                                                                 \
  LR_MODEL_STAMP_COLUMNS(X)                                                                        \
  LR_MODEL_DELETED_AT(X, {"i_picture_chapter_id", false, 2},                                       \
                      {"i_lr_picture_chapter_num", false, 4})
// clang-format on
LR_MODEL_TABLE(PictureChapter, "t_picture_chapter", "图片章节表", LR_PICTURE_CHAPTER_COLUMNS);

}  // namespace lr::model
