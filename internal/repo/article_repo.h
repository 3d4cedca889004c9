// The article repository: the article rows (t_article) and their text chapters
// (t_article_chapter, the text in f_url), built as the atlas repository is. Every operation works
// on the transaction the context carries, else on the main handle; the writes run in a
// transaction of their own (a savepoint inside the caller's), all or nothing. Live rows only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/data/gen/model/article.h"
#include "internal/data/gen/model/article_chapter.h"
#include "internal/data/gen/model/extra.h"
#include "internal/repo/chaptered_store.h"
#include "internal/repo/content_counters.h"

namespace lr::repo {

// The admin list, filtered, sorted and paged as the atlas list is.
struct GetArticleCmd {
  int32_t status = 0;
  int64_t categ_id = 0;
  int64_t subcateg_id = 0;
  int32_t price_type = 0;
  int32_t publish_state = 0;
  int64_t article_id = 0;
  std::string name{};
  std::string article_keyword{};
  int64_t site_id = 0;
  int64_t offset = 0;
  int64_t limit = 0;
  std::string sort{};
  std::string order{};
  std::string author{};
};

// The members of one album; article_id 0 lists every member, a keyword keeps the members with
// an article keyword row of exactly that text.
struct GetArticleByAlbumCmd {
  int64_t album_id = 0;
  int64_t article_id = 0;
  std::string keyword{};
};

// The complete new chapter list of one article.
struct EditArticleChapterCmd {
  std::vector<ChapterInput> chapters{};
  int64_t article_id = 0;
};

using GetAlbumArticleResult = AlbumMemberResult;

// An article with its popularity record (made up, module 3 and compensation flag 2, when none
// is stored) and its live chapters.
struct ArticleDetail {
  model::Article article;
  model::Extra extra;
  std::vector<model::ArticleChapter> chapters;
};

using GetArticleListResult = model::Article;
struct ArticleList {
  std::vector<GetArticleListResult> articles;
  int64_t total = 0;
};

// Database failures come back unchanged after a warning line ("err" and the failure) unless an
// operation says otherwise. Business failures are 404 "RESOURCE_NOT_FOUND" with their message.
class ArticleRepo : public ArticleCounter, public ChapteredStore {
 public:
  // Category check and name copies as for atlases ("分类不存在", "子分类不存在"), both times
  // stamped, all columns inserted with the caller's id.
  virtual Error AddArticle(const Ctx& ctx, model::Article* article) const = 0;
  // Soft-deletes the live articles of the list and then their popularity records, keyword rows,
  // type and tag links; chapters and album links go for good. Only article rows are touched.
  // No live article in the list fails with "delete article err: articleId not exist,
  // articleIds:" and the ids as "[1 2]" (no status), deleting nothing.
  virtual Error DeleteArticle(const Ctx& ctx, const std::vector<int64_t>& ids) const = 0;
  // Soft-deletes the article's live chapters and inserts the new list in its order.
  virtual Error EditChapter(const Ctx& ctx, const EditArticleChapterCmd& cmd) const = 0;
  // Live links of the album joined with their articles, newest link first, unpaged.
  virtual Result<std::vector<GetAlbumArticleResult>> GetArticleByAlbum(
      const Ctx& ctx, const GetArticleByAlbumCmd& cmd) const = 0;
  // "文章不存在" (404) when no live article has the id.
  virtual Result<ArticleDetail> GetArticleDetail(const Ctx& ctx, int64_t id) const = 0;
  // The page and the number of all matches (no count query for a short, non-empty page).
  virtual Result<ArticleList> GetArticleList(const Ctx& ctx, const GetArticleCmd& cmd) const = 0;
  // Category check as on add, then writes the 19 columns (all but the id, site, creation and
  // deletion times) of the live article with the row's id; no such article changes nothing.
  virtual Error UpdateArticle(const Ctx& ctx, model::Article* article) const = 0;
};

}  // namespace lr::repo
