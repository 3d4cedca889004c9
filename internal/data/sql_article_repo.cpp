#include "internal/data/sql_article_repo.h"

#include <string>
#include <utility>
#include <vector>

#include "internal/constant/types.h"
#include "internal/data/sql_chaptered_repo.h"

namespace lr::data {
namespace {

// What the article module brings to the shared chapter repository: no image count and no file
// type among the written columns, the chapter text in f_url.
struct ArticleModule {
  using Iface = repo::ArticleRepo;
  using Row = model::Article;
  using ChapterRow = model::ArticleChapter;
  static constexpr int32_t kModule = constant::kModuleArticle;
  static constexpr const char* kNotFound = "文章不存在";
  static constexpr const char* kDeleteGone =
      "delete article err: articleId not exist, articleIds: ";

  LR_CHAPTERED_NAMES(Article, article)
  static ChapterRow ChapterRowOf(int64_t owner, const repo::ChapterInput& c) {
    ChapterRow row;
    row.article_id = owner;
    row.number = c.chapter_no;
    row.name = c.chapter_name;
    row.content = c.text;
    return row;
  }
  template <class T, class Do>
  static auto WrittenColumns(const T& t, Do rows) {
    return std::move(rows).Select(t.Name, t.CategID, t.CategName, t.SubcategID, t.SubcategName,
                                  t.PublishStatus, t.Price, t.PriceType, t.Author, t.Status,
                                  t.Introduction, t.CoverVertical, t.CoverVerticalType,
                                  t.CoverHorizontal, t.CoverHorizontalType, t.ChapterCount,
                                  t.Popularity, t.Keywords, t.UpdatedAt);
  }
};

class SqlArticleRepo final : public SqlChapteredRepo<ArticleModule> {
 public:
  using SqlChapteredRepo::SqlChapteredRepo;
  LR_CHAPTERED_REPO_OPERATIONS(Article, article)
};

}  // namespace

std::shared_ptr<repo::ArticleRepo> NewArticleRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<SqlArticleRepo>(std::move(data));
}

}  // namespace lr::data
