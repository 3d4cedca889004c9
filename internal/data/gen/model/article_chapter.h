/*
 * Describes t_article_chapter, which stores the text of articles one chapter to a row. A row finds
 * its article through article_id and its place in it through number, so chapter 3 of article 7 has
 * article_id 7 and number 3. Schema<ArticleChapter> names the columns, and kMembers gives the
 * matching fields by position.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// One text chapter of an article; the text is kept in column f_url.
struct ArticleChapter {
  static constexpr const char* kTableName = "t_article_chapter";
  // Means "article chapter table".
  static constexpr const char* kTableComment = "文章章节表";

  int64_t id = 0;
  // Opens the index i_lr_article_chapter_num with the number 2, but comes after f_deleted_at in
  // i_article_chapter_id, where it has 4.
  int64_t article_id = 0;
  int64_t number = 0;
  std::string name;
  // Only the database side uses the name f_url; the schema's field name is Content and the JSON
  // key is content. Renaming this member therefore calls for no change to the column.
  std::string content;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  uint64_t deleted_at = 0;
};

template <>
struct Schema<ArticleChapter> {
  // Two indexes are spread over three columns. i_article_chapter_id has f_deleted_at (2) and
  // f_article_id (4); i_lr_article_chapter_num has f_article_id (2), f_deleted_at (4) and f_number
  // (6).
  static constexpr Column kColumns[] = {
      {.name = "f_id",
       .field = "ID",
       .json_name = "id",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .primary_key = true},
      {.name = "f_article_id",
       .field = "ArticleID",
       .json_name = "article_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_article_chapter_id", false, 4}, {"i_lr_article_chapter_num", false, 2}}},
      {.name = "f_number",
       .field = "Number",
       .json_name = "number",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_lr_article_chapter_num", false, 6}}},
      {.name = "f_name",
       .field = "Name",
       .json_name = "name",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_url",
       .field = "Content",
       .json_name = "content",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_created_at",
       .field = "CreatedAt",
       .json_name = "created_at",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .auto_time = AutoTime::kCreate},
      {.name = "f_updated_at",
       .field = "UpdatedAt",
       .json_name = "updated_at",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .auto_time = AutoTime::kUpdate},
      {.name = "f_deleted_at",
       .field = "DeletedAt",
       .json_name = "deleted_at",
       .sql_type = "INTEGER",
       .type = ValueType::kUint64,
       .not_null = true,
       .soft_delete = true,
       .indexes = {{"i_article_chapter_id", false, 2}, {"i_lr_article_chapter_num", false, 4}}},
  };
  // The fifth pointer, content, stands for the fifth column, f_url. Their names give no hint of
  // the match, so the position has to be kept.
  static constexpr Member<ArticleChapter> kMembers[] = {
      &ArticleChapter::id,         &ArticleChapter::article_id, &ArticleChapter::number,
      &ArticleChapter::name,       &ArticleChapter::content,    &ArticleChapter::created_at,
      &ArticleChapter::updated_at, &ArticleChapter::deleted_at};
  static constexpr TableInfo kTable{ArticleChapter::kTableName, ArticleChapter::kTableComment,
                                    kColumns};
};

static_assert(SchemaMatchesRow<ArticleChapter>());

}  // namespace lr::model
