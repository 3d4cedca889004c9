#include "internal/data/sql_domain_replace_repo.h"

#include <utility>

#include "common/log/log.h"
#include "internal/constant/types.h"
#include "internal/data/query/query.h"

namespace lr::data {
namespace {

// The old text anywhere in the column; a bound value, so it never changes the statement.
std::string Pattern(const std::string& before) {
  return "%" + before + "%";
}

// The live rows whose column holds the old text, read as their key and that column.
template <class Desc, class Column>
auto Holding(const Ctx& ctx, const Desc& t, const std::string& before, const Column& column) {
  return t.WithContext(ctx).Select(t.ID, column).Where(column.Like(Pattern(before)));
}
// The live rows with either cover holding the old text, read as their key and both covers.
template <class Desc>
auto CoverHolding(const Ctx& ctx, const Desc& t, const std::string& before) {
  const std::string p = Pattern(before);
  return t.WithContext(ctx)
      .Select(t.ID, t.CoverVertical, t.CoverHorizontal)
      .Where(t.CoverHorizontal.Like(p))
      .Or(t.CoverVertical.Like(p));
}
// The advertisements with an outside image address that holds the old text.
template <class Desc>
auto ImageHolding(const Ctx& ctx, const Desc& t, const std::string& before) {
  return t.WithContext(ctx)
      .Select(t.ID, t.Image)
      .Where(t.ImageType.Eq(constant::kImageOutside), t.Image.Like(Pattern(before)));
}

class SqlDomainReplaceRepo final : public repo::DomainReplaceRepo {
 public:
  explicit SqlDomainReplaceRepo(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  // Each table's pair reads the same rows: counted, or as their key and the columns a
  // rewrite writes.
  int32_t CountMoviePlayUrlDomain(const Ctx& ctx, const std::string& before) const override {
    auto q = Root(ctx);
    return Counted(ctx, Holding(ctx, q.Video, before, q.Video.PlayURL));
  }

  Result<std::vector<model::Video>> MoviePlayUrlDomain(const Ctx& ctx,
                                                       const std::string& before) const override {
    auto q = Root(ctx);
    return Listed(ctx, Holding(ctx, q.Video, before, q.Video.PlayURL));
  }

  int32_t CountMovieCoverDomain(const Ctx& ctx, const std::string& before) const override {
    auto q = Root(ctx);
    return Counted(ctx, CoverHolding(ctx, q.Video, before));
  }

  Result<std::vector<model::Video>> MovieCoverDomain(const Ctx& ctx,
                                                     const std::string& before) const override {
    auto q = Root(ctx);
    return Listed(ctx, CoverHolding(ctx, q.Video, before));
  }

  int32_t CountPictureContentDomain(const Ctx& ctx, const std::string& before) const override {
    auto q = Root(ctx);
    return Counted(ctx, Holding(ctx, q.PictureChapter, before, q.PictureChapter.URL));
  }

  Result<std::vector<model::PictureChapter>> PictureContentDomain(
      const Ctx& ctx, const std::string& before) const override {
    auto q = Root(ctx);
    return Listed(ctx, Holding(ctx, q.PictureChapter, before, q.PictureChapter.URL));
  }

  int32_t CountPictureCoverDomain(const Ctx& ctx, const std::string& before) const override {
    auto q = Root(ctx);
    return Counted(ctx, CoverHolding(ctx, q.Picture, before));
  }

  Result<std::vector<model::Picture>> PictureCoverDomain(const Ctx& ctx,
                                                         const std::string& before) const override {
    auto q = Root(ctx);
    return Listed(ctx, CoverHolding(ctx, q.Picture, before));
  }

  int32_t CountArticleCoverDomain(const Ctx& ctx, const std::string& before) const override {
    auto q = Root(ctx);
    return Counted(ctx, CoverHolding(ctx, q.Article, before));
  }

  Result<std::vector<model::Article>> ArticleCoverDomain(const Ctx& ctx,
                                                         const std::string& before) const override {
    auto q = Root(ctx);
    return Listed(ctx, CoverHolding(ctx, q.Article, before));
  }

  int32_t CountPersonCoverDomain(const Ctx& ctx, const std::string& before) const override {
    auto q = Root(ctx);
    return Counted(ctx, Holding(ctx, q.Person, before, q.Person.CoverVertical));
  }

  Result<std::vector<model::Person>> PersonCoverDomain(const Ctx& ctx,
                                                       const std::string& before) const override {
    auto q = Root(ctx);
    return Listed(ctx, Holding(ctx, q.Person, before, q.Person.CoverVertical));
  }

  int32_t CountAdvertisingCoverDomain(const Ctx& ctx, const std::string& before) const override {
    auto q = Root(ctx);
    return Counted(ctx, ImageHolding(ctx, q.Advertising, before));
  }

  Result<std::vector<model::Advertising>> AdvertisingCoverDomain(
      const Ctx& ctx, const std::string& before) const override {
    auto q = Root(ctx);
    return Listed(ctx, ImageHolding(ctx, q.Advertising, before));
  }

  Error ReplaceMoviePlayUrl(const Ctx& ctx, const model::Video& row) const override {
    auto q = Main();
    return Rewrite(ctx, q.Video, row, q.Video.PlayURL);
  }

  Error ReplaceMovieCover(const Ctx& ctx, const model::Video& row) const override {
    auto q = Main();
    return Rewrite(ctx, q.Video, row, q.Video.CoverVertical, q.Video.CoverHorizontal);
  }

  Error ReplacePictureContent(const Ctx& ctx, const model::PictureChapter& row) const override {
    auto q = Main();
    return Rewrite(ctx, q.PictureChapter, row, q.PictureChapter.URL);
  }

  Error ReplacePictureCover(const Ctx& ctx, const model::Picture& row) const override {
    auto q = Main();
    return Rewrite(ctx, q.Picture, row, q.Picture.CoverVertical, q.Picture.CoverHorizontal);
  }

  Error ReplaceArticleCover(const Ctx& ctx, const model::Article& row) const override {
    auto q = Main();
    return Rewrite(ctx, q.Article, row, q.Article.CoverVertical, q.Article.CoverHorizontal);
  }

  Error ReplacePersonCover(const Ctx& ctx, const model::Person& row) const override {
    auto q = Main();
    return Rewrite(ctx, q.Person, row, q.Person.CoverVertical);
  }

  Error ReplaceAdvertisingCover(const Ctx& ctx, const model::Advertising& row) const override {
    auto q = Main();
    return Rewrite(ctx, q.Advertising, row, q.Advertising.Image);
  }

 private:
  // No transaction is ever carried here: this is the main handle.
  query::Query Root(const Ctx& ctx) const { return query::Use(data_->DB(ctx)); }

  // A count ignores the selection; a failure counts nothing.
  template <class Do>
  static int32_t Counted(const Ctx& ctx, const Do& rows) {
    auto n = rows.Count();
    if (!n.ok()) {
      log::Warn(ctx, "err", n.error());
      return 0;
    }
    return static_cast<int32_t>(*n);
  }

  template <class Do>
  static Result<std::vector<typename Do::RowType>> Listed(const Ctx& ctx, const Do& rows) {
    auto found = rows.Find();
    if (!found.ok()) log::Warn(ctx, "err", found.error());
    return found;
  }

  // The rewrites never join a transaction and run to the end whatever the request's deadline.
  query::Query Main() const { return query::Use(data_->MainDB()); }

  // Writes exactly the given columns (empty texts included) of the live row with row.id (the
  // key of the row selects it).
  template <class Desc, class Row, class... Columns>
  static Error Rewrite(const Ctx& ctx, const Desc& desc, Row row, const Columns&... columns) {
    Error err = desc.WithContext(Ctx::Background())
                    .Select(columns...)
                    .Omit(desc.UpdatedAt)
                    .Updates(&row)
                    .error;
    if (err) log::Warn(ctx, "err", err);
    return err;
  }

  const std::shared_ptr<const Data> data_;
};

}  // namespace

std::shared_ptr<repo::DomainReplaceRepo> NewDomainReplaceRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<SqlDomainReplaceRepo>(std::move(data));
}

}  // namespace lr::data
