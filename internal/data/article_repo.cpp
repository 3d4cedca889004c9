/*
 * Fits articles to the shared chapter repository. ArticleModule supplies the types, texts, chapter
 * conversion and column list as compile-time parts, and articleRepo forwards each override of the
 * interface to a member inherited from ChapteredRepo<ArticleModule>. No query is written out here
 * and no field is added, so a change of behaviour belongs either in the module's parts or in the
 * shared template.
 */
#include "internal/data/article_repo.h"

#include <string>
#include <utility>
#include <vector>

#include "internal/constant/types.h"
#include "internal/data/chaptered_repo.h"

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
    // The owner's id becomes article_id, and the chapter's number, name and text come from the
    // input. Fields not set here, the row's own id among them, keep the defaults of
    // model::ArticleChapter.
    ChapterRow row;
    row.article_id = owner;
    row.number = c.chapter_no;
    row.name = c.chapter_name;
    row.content = c.text;
    return row;
  }
  template <class T, class Do>
  static auto WrittenColumns(const T& t, Do rows) {
    // A column missing from this list is not among those written, so a new editable column of the
    // article has to be added here as well. UpdatedAt is listed for the same reason: the new time
    // has to be written with the rest.
    return std::move(rows).Select(t.Name, t.CategID, t.CategName, t.SubcategID, t.SubcategName,
                                  t.PublishStatus, t.Price, t.PriceType, t.Author, t.Status,
                                  t.Introduction, t.CoverVertical, t.CoverVerticalType,
                                  t.CoverHorizontal, t.CoverHorizontalType, t.ChapterCount,
                                  t.Popularity, t.Keywords, t.UpdatedAt);
  }
};

class articleRepo final : public ChapteredRepo<ArticleModule> {
 public:
  using ChapteredRepo::ChapteredRepo;

  Error AddArticle(const Ctx& ctx, model::Article* article) const override {
    return AddRow(ctx, article);
  }
  Error DeleteArticle(const Ctx& ctx, const std::vector<int64_t>& ids) const override {
    return DeleteRows(ctx, ids);
  }
  Error EditChapter(const Ctx& ctx, const repo::EditArticleChapterCmd& cmd) const override {
    // The owner's id goes beside cmd, so the shared code can take it without knowing this module's
    // field name.
    return ReplaceChapters(ctx, cmd, cmd.article_id);
  }
  Result<std::vector<repo::GetAlbumArticleResult>> GetArticleByAlbum(
      const Ctx& ctx, const repo::GetArticleByAlbumCmd& cmd) const override {
    return MembersOf<repo::AlbumMemberResult>(ctx, cmd, cmd.article_id);
  }
  Result<int64_t> GetArticleCount(const Ctx& ctx,
                                  const repo::GetArticleCountCmd& cmd) const override {
    return CountRows(ctx, cmd);
  }
  Result<repo::ArticleDetail> GetArticleDetail(const Ctx& ctx, int64_t id) const override {
    return DetailOf<repo::ArticleDetail>(ctx, id);
  }
  Result<repo::ArticleList> GetArticleList(const Ctx& ctx,
                                           const repo::GetArticleCmd& cmd) const override {
    return ListRows<repo::ArticleList>(ctx, cmd);
  }
  Error UpdateArticle(const Ctx& ctx, model::Article* article) const override {
    return UpdateRow(ctx, article);
  }
};

}  // namespace

// Callers hold only the interface, since the class itself is local to this source.
std::shared_ptr<repo::ArticleRepo> NewArticleRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<articleRepo>(std::move(data));
}

}  // namespace lr::data
