/*
 * Puts the category counts, type counts and album members of videos, atlases and articles behind
 * one interface. The video side builds its count maps itself with a query per id, while the
 * template hands whole id lists to its repository. Both hold only shared pointers to const
 * repositories, so calls depend on no earlier call.
 */
#include "internal/biz/taxonomy_content.h"

#include <utility>

namespace lr::biz {
namespace {

class VideoContent final : public TaxonomyContent {
 public:
  VideoContent(std::shared_ptr<const repo::VideoRepo> videos,
               std::shared_ptr<const repo::CategRepo> categs)
      : videos_(std::move(videos)), categs_(std::move(categs)) {}

  // The first failing count ends the call with its error, and the counts gathered so far are
  // dropped.
  Result<repo::CategCounts> CategCounts(const Ctx& ctx, const std::vector<int64_t>& tops,
                                        const std::vector<int64_t>& subs) const override {
    repo::CategCounts out;
    for (const auto* ids : {&tops, &subs}) {
      // Comparing addresses tells which list is being walked, so one loop fills both maps; equal
      // contents in tops and subs would not confuse it.
      auto& into = ids == &tops ? out.categ : out.subcateg;
      for (int64_t id : *ids) {
        // Both levels use the same repository call; only the map that takes the result differs.
        auto count = categs_->GetCategResCount(ctx, id);
        if (!count.ok()) return count.TakeError();
        into[id] = *count;
      }
    }
    return out;
  }
  Result<std::map<int64_t, int64_t>> TypeCounts(const Ctx& ctx,
                                                const std::vector<int64_t>& ids) const override {
    std::map<int64_t, int64_t> out;
    for (int64_t id : ids) {
      // Restricted to enabled videos, so a type whose videos are all disabled should count 0.
      auto count = videos_->GetVideoCount(ctx, {.status = constant::kStatusEnabled, .type_id = id});
      if (!count.ok()) return count.TakeError();
      // Each requested id gets an entry, even with a count of 0; a repeated id is queried again
      // and overwrites its own entry.
      out[id] = *count;
    }
    return out;
  }
  Result<std::vector<repo::AlbumMemberResult>> Members(const Ctx& ctx, int64_t album_id,
                                                       int64_t member_id,
                                                       const std::string& keyword) const override {
    return videos_->GetVideoByAlbum(
        ctx, {.album_id = album_id, .video_id = member_id, .keyword = keyword});
  }

 private:
  const std::shared_ptr<const repo::VideoRepo> videos_;
  const std::shared_ptr<const repo::CategRepo> categs_;
};

// An atlas or article module's content, from its repository: one grouped read per count list.
template <class Rows>
class ChapteredContent final : public TaxonomyContent {
 public:
  explicit ChapteredContent(std::shared_ptr<const repo::ChapteredRepo<Rows>> rows)
      : rows_(std::move(rows)) {}

  Result<repo::CategCounts> CategCounts(const Ctx& ctx, const std::vector<int64_t>& tops,
                                        const std::vector<int64_t>& subs) const override {
    return rows_->CountByCateg(ctx, tops, subs);
  }
  Result<std::map<int64_t, int64_t>> TypeCounts(const Ctx& ctx,
                                                const std::vector<int64_t>& ids) const override {
    // The map is the repository's own, so whether an id without items appears in it is decided
    // there, unlike the video counts above.
    return rows_->CountEnabledByType(ctx, ids);
  }
  Result<std::vector<repo::AlbumMemberResult>> Members(const Ctx& ctx, int64_t album_id,
                                                       int64_t member_id,
                                                       const std::string& keyword) const override {
    // The generic filter names the member item_id where the video one says video_id.
    return rows_->GetByAlbum(ctx, {.album_id = album_id, .item_id = member_id, .keyword = keyword});
  }

 private:
  const std::shared_ptr<const repo::ChapteredRepo<Rows>> rows_;
};

}  // namespace

std::shared_ptr<const TaxonomyContent> NewVideoTaxonomyContent(
    std::shared_ptr<const repo::VideoRepo> videos, std::shared_ptr<const repo::CategRepo> categs) {
  return std::make_shared<VideoContent>(std::move(videos), std::move(categs));
}

std::shared_ptr<const TaxonomyContent> NewPictureTaxonomyContent(
    std::shared_ptr<const repo::PictureRepo> pictures) {
  // The row type picks the template instance; the pointer converts to the chaptered base the
  // constructor takes.
  return std::make_shared<ChapteredContent<repo::PictureRows>>(std::move(pictures));
}

std::shared_ptr<const TaxonomyContent> NewArticleTaxonomyContent(
    std::shared_ptr<const repo::ArticleRepo> articles) {
  return std::make_shared<ChapteredContent<repo::ArticleRows>>(std::move(articles));
}

}  // namespace lr::biz
