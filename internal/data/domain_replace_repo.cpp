/*
 * Finds the rows whose stored addresses contain a given text and writes changed addresses back,
 * for videos, picture chapters, pictures, articles, persons and advertisements. Each target has a
 * count, a listing and a rewrite; the count and the listing use the same filter, so they agree as
 * long as the table does not change in between. No text is replaced here: a rewrite stores the
 * column values its row already holds, so the caller edits a listed row before passing it on.
 * Reads go through Data::DB(ctx), rewrites through the main handle.
 */
#include "internal/data/domain_replace_repo.h"

#include <utility>

#include "common/log/log.h"
#include "internal/data/gen/query/query.h"

namespace lr::data {
namespace {

// The old text anywhere in the column; a bound value, so it never changes the statement.
std::string Pattern(const std::string& before) {
  // For example cdn.old gives %cdn.old%, which LIKE matches at the start, in the middle or at the
  // end of the text. An empty before gives %%, which matches every value that is not null.
  return "%" + before + "%";
}

// Keeps no state but data_: each call builds its own query root q and takes both the statement and
// its column descriptors from that one root.
class domainReplaceRepo final : public repo::DomainReplaceRepo {
 public:
  explicit domainReplaceRepo(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  // Counts rows, not occurrences: a PlayURL that holds the text three times adds one.
  int32_t CountMoviePlayUrlDomain(const Ctx& ctx, const std::string& before) const override {
    auto q = Root(ctx);
    return Counted(ctx, q.Video.WithContext(ctx).Where(q.Video.PlayURL.Like(Pattern(before))));
  }

  // Loads only the key and the one column that ReplaceMoviePlayUrl writes; the other fields of
  // each model::Video are not read. A failure goes straight to the caller, without the log line
  // that Listed adds for the other listings.
  Result<std::vector<model::Video>> MoviePlayUrlDomain(const Ctx& ctx,
                                                       const std::string& before) const override {
    auto q = Root(ctx);
    return q.Video.WithContext(ctx)
        .Select(q.Video.ID, q.Video.PlayURL)
        .Where(q.Video.PlayURL.Like(Pattern(before)))
        .Find();
  }

  // A video whose two covers both match is still one row under Or, so it adds one, not two.
  int32_t CountMovieCoverDomain(const Ctx& ctx, const std::string& before) const override {
    auto q = Root(ctx);
    const std::string p = Pattern(before);
    return Counted(ctx, q.Video.WithContext(ctx)
                            .Where(q.Video.CoverHorizontal.Like(p))
                            .Or(q.Video.CoverVertical.Like(p)));
  }

  // Selects both covers even when only one matched, because ReplaceMovieCover writes both: a cover
  // that was not loaded would go back as an empty text and overwrite the stored one.
  Result<std::vector<model::Video>> MovieCoverDomain(const Ctx& ctx,
                                                     const std::string& before) const override {
    auto q = Root(ctx);
    const std::string p = Pattern(before);
    return Listed(ctx, q.Video.WithContext(ctx)
                           .Select(q.Video.ID, q.Video.CoverVertical, q.Video.CoverHorizontal)
                           .Where(q.Video.CoverHorizontal.Like(p))
                           .Or(q.Video.CoverVertical.Like(p))
                           .Find());
  }

  // The unit is the chapter row, however many addresses its URL text holds.
  int32_t CountPictureContentDomain(const Ctx& ctx, const std::string& before) const override {
    auto q = Root(ctx);
    return Counted(
        ctx, q.PictureChapter.WithContext(ctx).Where(q.PictureChapter.URL.Like(Pattern(before))));
  }

  Result<std::vector<model::PictureChapter>> PictureContentDomain(
      const Ctx& ctx, const std::string& before) const override {
    auto q = Root(ctx);
    return Listed(ctx, q.PictureChapter.WithContext(ctx)
                           .Select(q.PictureChapter.ID, q.PictureChapter.URL)
                           .Where(q.PictureChapter.URL.Like(Pattern(before)))
                           .Find());
  }

  int32_t CountPictureCoverDomain(const Ctx& ctx, const std::string& before) const override {
    auto q = Root(ctx);
    const std::string p = Pattern(before);
    return Counted(ctx, q.Picture.WithContext(ctx)
                            .Where(q.Picture.CoverHorizontal.Like(p))
                            .Or(q.Picture.CoverVertical.Like(p)));
  }

  // As with the videos, both covers must be loaded, since ReplacePictureCover stores the pair.
  Result<std::vector<model::Picture>> PictureCoverDomain(const Ctx& ctx,
                                                         const std::string& before) const override {
    auto q = Root(ctx);
    const std::string p = Pattern(before);
    return Listed(ctx, q.Picture.WithContext(ctx)
                           .Select(q.Picture.ID, q.Picture.CoverVertical, q.Picture.CoverHorizontal)
                           .Where(q.Picture.CoverHorizontal.Like(p))
                           .Or(q.Picture.CoverVertical.Like(p))
                           .Find());
  }

  int32_t CountArticleCoverDomain(const Ctx& ctx, const std::string& before) const override {
    auto q = Root(ctx);
    const std::string p = Pattern(before);
    return Counted(ctx, q.Article.WithContext(ctx)
                            .Where(q.Article.CoverHorizontal.Like(p))
                            .Or(q.Article.CoverVertical.Like(p)));
  }

  Result<std::vector<model::Article>> ArticleCoverDomain(const Ctx& ctx,
                                                         const std::string& before) const override {
    auto q = Root(ctx);
    const std::string p = Pattern(before);
    return Listed(ctx, q.Article.WithContext(ctx)
                           .Select(q.Article.ID, q.Article.CoverVertical, q.Article.CoverHorizontal)
                           .Where(q.Article.CoverHorizontal.Like(p))
                           .Or(q.Article.CoverVertical.Like(p))
                           .Find());
  }

  // Persons are matched on the vertical cover alone, the same single column that the listing loads
  // and the rewrite stores.
  int32_t CountPersonCoverDomain(const Ctx& ctx, const std::string& before) const override {
    auto q = Root(ctx);
    return Counted(ctx,
                   q.Person.WithContext(ctx).Where(q.Person.CoverVertical.Like(Pattern(before))));
  }

  Result<std::vector<model::Person>> PersonCoverDomain(const Ctx& ctx,
                                                       const std::string& before) const override {
    auto q = Root(ctx);
    return Listed(ctx, q.Person.WithContext(ctx)
                           .Select(q.Person.ID, q.Person.CoverVertical)
                           .Where(q.Person.CoverVertical.Like(Pattern(before)))
                           .Find());
  }

  // Both conditions have to hold: an advertisement with another image_type is not counted, even if
  // its Image contains the text.
  int32_t CountAdvertisingCoverDomain(const Ctx& ctx, const std::string& before) const override {
    auto q = Root(ctx);
    return Counted(ctx,
                   q.Advertising.WithContext(ctx).Where(q.Advertising.ImageType.Eq(2),
                                                        q.Advertising.Image.Like(Pattern(before))));
  }

  // Repeats the image_type condition of the count; a change to one must be made in the other, or
  // the number and the rows disagree.
  Result<std::vector<model::Advertising>> AdvertisingCoverDomain(
      const Ctx& ctx, const std::string& before) const override {
    auto q = Root(ctx);
    return Listed(
        ctx, q.Advertising.WithContext(ctx)
                 .Select(q.Advertising.ID, q.Advertising.Image)
                 .Where(q.Advertising.ImageType.Eq(2), q.Advertising.Image.Like(Pattern(before)))
                 .Find());
  }

  Error ReplaceMoviePlayUrl(const Ctx& ctx, const model::Video& row) const override {
    auto q = Main();
    return Rewrite(ctx, q.Video, row, q.Video.PlayURL);
  }

  // Stores both covers, so row must hold the current value of the one that did not change as well.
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

  // The image_type condition is not repeated here: the key of the row alone selects what is
  // written.
  Error ReplaceAdvertisingCover(const Ctx& ctx, const model::Advertising& row) const override {
    auto q = Main();
    return Rewrite(ctx, q.Advertising, row, q.Advertising.Image);
  }

 private:
  // No transaction is ever carried here: this is the main handle.
  query::Query Root(const Ctx& ctx) const { return query::Use(data_->DB(ctx)); }

  // Logs a failed count and turns it into 0, so the return value alone does not tell a failure
  // from no match.
  template <class Do>
  static int32_t Counted(const Ctx& ctx, const Do& rows) {
    auto n = rows.Count();
    if (!n.ok()) {
      log::Warn(ctx, "err", n.error());
      return 0;
    }
    // Narrows the count to the interface's int32_t, which holds totals up to 2147483647.
    return static_cast<int32_t>(*n);
  }

  // Logs a failure but hands the same Result on, so here, unlike in Counted, the caller still sees
  // the error.
  template <class R>
  static Result<std::vector<R>> Listed(const Ctx& ctx, Result<std::vector<R>> rows) {
    if (!rows.ok()) log::Warn(ctx, "err", rows.error());
    return rows;
  }

  // The rewrites never join a transaction and run to the end whatever the request's deadline.
  query::Query Main() const { return query::Use(data_->MainDB()); }

  // Writes exactly the given columns (empty texts included) of the live row with row.id (the
  // key of the row selects it).
  template <class Desc, class Row, class... Columns>
  static Error Rewrite(const Ctx& ctx, const Desc& desc, Row row, const Columns&... columns) {
    // ctx serves only the log line below; the statement gets the background context. row is a
    // by-value parameter, so Updates is given a pointer to this copy and not to the caller's row.
    // Omitting UpdatedAt keeps the automatic update time out of the statement, so the stored time
    // stays as it was.
    Error err = desc.WithContext(Ctx::Background())
                    .Select(columns...)
                    .Omit(desc.UpdatedAt)
                    .Updates(&row)
                    .error;
    if (err) log::Warn(ctx, "err", err);
    return err;
  }

  // Shared ownership keeps the Data, and with it the database handles, alive for as long as the
  // repository.
  const std::shared_ptr<const Data> data_;
};

}  // namespace

// The class sits in the unnamed namespace, so other files make one through this function and see
// only the interface.
std::shared_ptr<repo::DomainReplaceRepo> NewDomainReplaceRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<domainReplaceRepo>(std::move(data));
}

}  // namespace lr::data
