#include "internal/data/sql_article_repo.h"

#include <utility>

#include "internal/data/sql_chaptered_repo.h"

namespace lr::data {
namespace {

// What the article module brings to the shared chapter repository: its tables and the columns
// an update writes (no image count and no file type).
struct ArticleModule {
  using Rows = repo::ArticleRows;
  static const auto& Table(const query::Query& q) { return q.Article; }
  static const auto& ChapterTable(const query::Query& q) { return q.ArticleChapter; }
  static const auto& ChapterOwner(const query::ArticleChapterDesc& ch) { return ch.ArticleID; }
  template <class T, class Do>
  static auto WrittenColumns(const T& t, Do rows) {
    return std::move(rows).Select(t.Name, t.CategID, t.CategName, t.SubcategID, t.SubcategName,
                                  t.PublishStatus, t.Price, t.PriceType, t.Author, t.Status,
                                  t.Introduction, t.CoverVertical, t.CoverVerticalType,
                                  t.CoverHorizontal, t.CoverHorizontalType, t.ChapterCount,
                                  t.Popularity, t.Keywords, t.UpdatedAt);
  }
};

}  // namespace

std::shared_ptr<repo::ArticleRepo> NewArticleRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<SqlChapteredRepo<ArticleModule>>(std::move(data));
}

}  // namespace lr::data
