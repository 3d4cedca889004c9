/*
 * Describes t_article, the table of articles, with their categories, price, covers and counters.
 * Article is the row in memory, and Schema<Article> lists its 23 columns with the member pointers
 * in the same order. Much of the schema is about lookup: eight named indexes are spread over the
 * column entries, so one index is understood by collecting its name from several columns. Chapter
 * text is not here; it lives in rows of ArticleChapter that carry the article's id.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// An article made of numbered text chapters.
struct Article {
  static constexpr const char* kTableName = "t_article";
  // Means "article table".
  static constexpr const char* kTableComment = "文章表";

  int64_t id = 0;
  std::string name;
  // Its column is not marked not_null, yet the member is a plain integer with no null state; a new
  // object holds 0. The same goes for subcateg_id.
  int64_t categ_id = 0;
  // Stored next to categ_id as separate text, and no index covers it; i_article_categ uses the ids
  // instead.
  std::string categ_name;
  int64_t subcateg_id = 0;
  std::string subcateg_name;
  int32_t publish_status = 0;
  int64_t price = 0;
  // Marked not_null, unlike price, and part of the index i_lr_article_free, where its number 7
  // falls between status (5) and updated_at (9).
  int32_t price_type = 0;
  std::string author;
  // Takes part in six of the eight indexes; i_article_pop and i_article_update leave it out. It is
  // a separate value from publish_status, which no index covers.
  int32_t status = 0;
  std::string introduction;
  // Two covers are kept, vertical and horizontal, and each text has its own type number beside it,
  // so a change to one pair leaves the other alone.
  std::string cover_vertical;
  int32_t cover_vertical_type = 0;
  std::string cover_horizontal;
  int32_t cover_horizontal_type = 0;
  // A stored number, not one computed from the chapter rows: nothing in this schema links it to
  // t_article_chapter, so adding or removing a chapter row does not by itself change it.
  int64_t chapter_count = 0;
  // Used by two indexes that differ in one column: i_article_pop goes from f_site_id straight to
  // f_popularity, while i_lr_article_popular has f_status between them.
  int64_t popularity = 0;
  std::string keywords;
  // Present in all eight indexes with the number 3, next after f_deleted_at, which has 2.
  int64_t site_id = 0;
  int64_t created_at = 0;
  // The column carries no auto_time mark, unlike f_created_at, whose mark is kCreate. Three
  // indexes include it: i_article_update, i_lr_article_updated and i_lr_article_free.
  int64_t updated_at = 0;
  // Marked soft_delete and not_null, and 0 in a new object. It has the lowest number, 2, in all
  // eight indexes.
  uint64_t deleted_at = 0;
};

template <>
struct Schema<Article> {
  // To see one index whole, gather its entries and sort them by number. i_article_categ, for
  // example, appears on f_deleted_at (2), f_site_id (3), f_status (4), f_categ_id (5) and
  // f_subcateg_id (6). i_lr_article_free gives f_deleted_at (2), f_site_id (3), f_status (5),
  // f_price_type (7) and f_updated_at (9). The numbers have gaps and do not follow the order of
  // this list, so a column added to an index needs a number chosen against the other entries of
  // that name.
  static constexpr Column kColumns[] = {
      {.name = "f_id",
       .field = "ID",
       .json_name = "id",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .primary_key = true},
      {.name = "f_name",
       .field = "Name",
       .json_name = "name",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true,
       .indexes = {{"i_article_name", false, 5}}},
      {.name = "f_categ_id",
       .field = "CategID",
       .json_name = "categ_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .indexes = {{"i_article_categ", false, 5}}},
      {.name = "f_categ_name",
       .field = "CategName",
       .json_name = "categ_name",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_subcateg_id",
       .field = "SubcategID",
       .json_name = "subcateg_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .indexes = {{"i_article_categ", false, 6}}},
      {.name = "f_subcateg_name",
       .field = "SubcategName",
       .json_name = "subcateg_name",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_publish_status",
       .field = "PublishStatus",
       .json_name = "publish_status",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_price",
       .field = "Price",
       .json_name = "price",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_price_type",
       .field = "PriceType",
       .json_name = "price_type",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true,
       .indexes = {{"i_lr_article_free", false, 7}}},
      {.name = "f_author",
       .field = "Author",
       .json_name = "author",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_status",
       .field = "Status",
       .json_name = "status",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .indexes = {{"i_article_name", false, 4},
                   {"i_article_categ", false, 4},
                   {"i_lr_article_created", false, 5},
                   {"i_lr_article_updated", false, 5},
                   {"i_lr_article_popular", false, 5},
                   {"i_lr_article_free", false, 5}}},
      {.name = "f_introduction",
       .field = "Introduction",
       .json_name = "introduction",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_cover_vertical",
       .field = "CoverVertical",
       .json_name = "cover_vertical",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_cover_vertical_type",
       .field = "CoverVerticalType",
       .json_name = "cover_vertical_type",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_cover_horizontal",
       .field = "CoverHorizontal",
       .json_name = "cover_horizontal",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_cover_horizontal_type",
       .field = "CoverHorizontalType",
       .json_name = "cover_horizontal_type",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_chapter_count",
       .field = "ChapterCount",
       .json_name = "chapter_count",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_popularity",
       .field = "Popularity",
       .json_name = "popularity",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .indexes = {{"i_article_pop", false, 6}, {"i_lr_article_popular", false, 7}}},
      {.name = "f_keywords",
       .field = "Keywords",
       .json_name = "keywords",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_site_id",
       .field = "SiteID",
       .json_name = "site_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_article_name", false, 3},
                   {"i_article_categ", false, 3},
                   {"i_article_pop", false, 3},
                   {"i_article_update", false, 3},
                   {"i_lr_article_created", false, 3},
                   {"i_lr_article_updated", false, 3},
                   {"i_lr_article_popular", false, 3},
                   {"i_lr_article_free", false, 3}}},
      {.name = "f_created_at",
       .field = "CreatedAt",
       .json_name = "created_at",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .auto_time = AutoTime::kCreate,
       .indexes = {{"i_lr_article_created", false, 7}}},
      {.name = "f_updated_at",
       .field = "UpdatedAt",
       .json_name = "updated_at",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_article_update", false, 6},
                   {"i_lr_article_updated", false, 7},
                   {"i_lr_article_free", false, 9}}},
      {.name = "f_deleted_at",
       .field = "DeletedAt",
       .json_name = "deleted_at",
       .sql_type = "INTEGER",
       .type = ValueType::kUint64,
       .not_null = true,
       .soft_delete = true,
       .indexes = {{"i_article_name", false, 2},
                   {"i_article_categ", false, 2},
                   {"i_article_pop", false, 2},
                   {"i_article_update", false, 2},
                   {"i_lr_article_created", false, 2},
                   {"i_lr_article_updated", false, 2},
                   {"i_lr_article_popular", false, 2},
                   {"i_lr_article_free", false, 2}}},
  };
  // Runs parallel to kColumns: f_popularity is the eighteenth column and &Article::popularity the
  // eighteenth pointer. Runs of equal types, such as the texts and type numbers of the covers,
  // make a slip easy to overlook, so insert or remove a column in both lists together.
  static constexpr Member<Article> kMembers[] = {&Article::id,
                                                 &Article::name,
                                                 &Article::categ_id,
                                                 &Article::categ_name,
                                                 &Article::subcateg_id,
                                                 &Article::subcateg_name,
                                                 &Article::publish_status,
                                                 &Article::price,
                                                 &Article::price_type,
                                                 &Article::author,
                                                 &Article::status,
                                                 &Article::introduction,
                                                 &Article::cover_vertical,
                                                 &Article::cover_vertical_type,
                                                 &Article::cover_horizontal,
                                                 &Article::cover_horizontal_type,
                                                 &Article::chapter_count,
                                                 &Article::popularity,
                                                 &Article::keywords,
                                                 &Article::site_id,
                                                 &Article::created_at,
                                                 &Article::updated_at,
                                                 &Article::deleted_at};
  // Has to follow kColumns, because a static member's initializer inside the class can use only
  // names already declared.
  static constexpr TableInfo kTable{Article::kTableName, Article::kTableComment, kColumns};
};

// Placed after the specialization because Schema<Article> must be complete before its lists can be
// read in a constant expression.
static_assert(SchemaMatchesRow<Article>());

}  // namespace lr::model
