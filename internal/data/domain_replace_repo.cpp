#include "internal/data/domain_replace_repo.h"

#include <utility>

#include "common/db/value.h"
#include "common/log/log.h"
#include "internal/data/gen/query/query.h"

namespace lr::data {
namespace {

// The old text anywhere in the column; a bound value, so it never changes the statement.
std::string Pattern(const std::string& before) {
  return "%" + before + "%";
}

class domainReplaceRepo final : public repo::DomainReplaceRepo {
 public:
  explicit domainReplaceRepo(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  int32_t CountMoviePlayUrlDomain(const Ctx& ctx, const std::string& before) const override {
    auto q = Root(ctx);
    return Counted(ctx, q.Video.WithContext(ctx).Where(q.Video.PlayURL.Like(Pattern(before))));
  }

  Result<std::vector<model::Video>> MoviePlayUrlDomain(const Ctx& ctx,
                                                       const std::string& before) const override {
    auto q = Root(ctx);
    return q.Video.WithContext(ctx)
        .Select(q.Video.ID, q.Video.PlayURL)
        .Where(q.Video.PlayURL.Like(Pattern(before)))
        .Find();
  }

  int32_t CountMovieCoverDomain(const Ctx& ctx, const std::string& before) const override {
    auto q = Root(ctx);
    const std::string p = Pattern(before);
    return Counted(ctx, q.Video.WithContext(ctx)
                            .Where(q.Video.CoverHorizontal.Like(p))
                            .Or(q.Video.CoverVertical.Like(p)));
  }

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

  int32_t CountAdvertisingCoverDomain(const Ctx& ctx, const std::string& before) const override {
    auto q = Root(ctx);
    return Counted(ctx,
                   q.Advertising.WithContext(ctx).Where(q.Advertising.ImageType.Eq(2),
                                                        q.Advertising.Image.Like(Pattern(before))));
  }

  Result<std::vector<model::Advertising>> AdvertisingCoverDomain(
      const Ctx& ctx, const std::string& before) const override {
    auto q = Root(ctx);
    return Listed(
        ctx, q.Advertising.WithContext(ctx)
                 .Select(q.Advertising.ID, q.Advertising.Image)
                 .Where(q.Advertising.ImageType.Eq(2), q.Advertising.Image.Like(Pattern(before)))
                 .Find());
  }

  Error ReplaceTableImageDomain(const std::string& table, int64_t id,
                                const std::map<std::string, std::string>& columns) const override {
    const Ctx ctx = Ctx::Background();
    std::map<std::string, db::Value> values;
    for (const auto& [name, text] : columns) values.emplace(name, db::Value(text));
    auto q = query::Use(data_->MainDB());
    Error err;
    if (table == model::Video::kTableName) {
      err = Update(q.Video, q.Video.WithContext(ctx), id, values);
    } else if (table == model::PictureChapter::kTableName) {
      err = Update(q.PictureChapter, q.PictureChapter.WithContext(ctx), id, values);
    } else if (table == model::Picture::kTableName) {
      err = Update(q.Picture, q.Picture.WithContext(ctx), id, values);
    } else if (table == model::Article::kTableName) {
      err = Update(q.Article, q.Article.WithContext(ctx), id, values);
    } else if (table == model::Person::kTableName) {
      err = Update(q.Person, q.Person.WithContext(ctx), id, values);
    } else if (table == model::Advertising::kTableName) {
      err = Update(q.Advertising, q.Advertising.WithContext(ctx), id, values);
    } else {
      err = Error::Plain("domain replacement does not touch table " + table);
    }
    if (err) log::Warn(ctx, "err", err);
    return err;
  }

 private:
  // No transaction is ever carried here: this is the main handle.
  query::Query Root(const Ctx& ctx) const { return query::Use(data_->DB(ctx)); }

  template <class Do>
  static int32_t Counted(const Ctx& ctx, const Do& rows) {
    auto n = rows.Count();
    if (!n.ok()) {
      log::Warn(ctx, "err", n.error());
      return 0;
    }
    return static_cast<int32_t>(*n);
  }

  template <class R>
  static Result<std::vector<R>> Listed(const Ctx& ctx, Result<std::vector<R>> rows) {
    if (!rows.ok()) log::Warn(ctx, "err", rows.error());
    return rows;
  }

  template <class Desc, class Do>
  static Error Update(const Desc& desc, const Do& rows, int64_t id,
                      const std::map<std::string, db::Value>& values) {
    return rows.Omit(desc.UpdatedAt).Where(desc.ID.Eq(id)).Updates(values).error;
  }

  const std::shared_ptr<const Data> data_;
};

}  // namespace

std::shared_ptr<repo::DomainReplaceRepo> NewDomainReplaceRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<domainReplaceRepo>(std::move(data));
}

}  // namespace lr::data
