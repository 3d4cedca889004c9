// Short summaries of videos, atlases and articles, optionally naming one episode or chapter.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "internal/biz/app/app_usecase.h"
#include "internal/biz/app/convert.h"
#include "internal/util/playurl/play_url_json.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {

namespace cmd = repo::app;

namespace {

template <class Msg>
app_api::ResourceBasicRes BasicOf(const Msg& m) {
  app_api::ResourceBasicRes res;
  res.set_id(m.id());
  res.set_name(m.name());
  res.set_cover(m.cover_horizontal().empty() ? m.cover_vertical() : m.cover_horizontal());
  res.set_price_type(m.price_type());
  res.set_price(m.price());
  return res;
}

// The episode's name, when the play sources read as such and name it. Text that does not read
// as the stored form (or nests too deep) is no failure: it names nothing.
std::optional<std::string> EpisodeName(const std::string& play_url, int32_t play_index,
                                       int64_t episode) {
  auto sources = playurl::Decode(play_url);
  if (!sources.ok()) return std::nullopt;
  for (const playurl::PlayUrl& src : *sources) {
    if (src.number() != play_index) continue;
    // Only the first matching source counts; a single episode is never named.
    if (src.urls_size() > 1 && episode <= src.urls_size()) {
      return src.urls(static_cast<int>(episode - 1)).name();
    }
    return std::nullopt;
  }
  return std::nullopt;
}

// The chapter number a summary of m names, when it names one: a positive episode within more
// than one chapter.
template <class Msg>
std::optional<int64_t> NamedChapter(const Msg& m, const app_api::ResourceBasicReq* item) {
  const int64_t n = item->episode();
  if (n > 0 && m.chapter_count() > 1 && m.chapter_count() >= n) return n;
  return std::nullopt;
}

// The summary of an atlas or article, its name followed by the chapter's when name_of(id,
// number) finds one.
template <class Msg, class NameOf>
std::optional<app_api::ResourceBasicRes> ChapteredBasic(const Msg& m,
                                                        const app_api::ResourceBasicReq* item,
                                                        const NameOf& name_of) {
  if (m.id() == 0 || item == nullptr) return std::nullopt;
  app_api::ResourceBasicRes res = BasicOf(m);
  if (auto n = NamedChapter(m, item)) {
    if (auto chapter = name_of(item->resource_id(), *n)) res.set_name(m.name() + " " + *chapter);
  }
  return res;
}

// The chapters that the summaries of a list name, read at once: chapter names by (resource id,
// number), the lowest chapter id among equals. A failed read names none, as a failed single
// read does.
using ChapterNames = std::map<std::pair<int64_t, int64_t>, std::string>;

template <class Msg>
cmd::ChapterNamesCmd WantedChapters(
    const google::protobuf::RepeatedPtrField<Msg>& list,
    const std::function<const app_api::ResourceBasicReq*(int64_t)>& item) {
  std::set<int64_t> parents, numbers;
  for (const Msg& m : list) {
    const app_api::ResourceBasicReq* it = item(m.id());
    if (m.id() == 0 || it == nullptr) continue;
    if (auto n = NamedChapter(m, it)) {
      parents.insert(it->resource_id());
      numbers.insert(*n);
    }
  }
  return {.parent_ids = {parents.begin(), parents.end()},
          .numbers = {numbers.begin(), numbers.end()}};
}

inline auto NameIn(const ChapterNames& names) {
  return [&names](int64_t id, int64_t n) -> std::optional<std::string> {
    auto it = names.find({id, n});
    if (it == names.end()) return std::nullopt;
    return it->second;
  };
}

template <class Row>
ChapterNames NamesOf(const Result<std::vector<Row>>& rows, int64_t Row::*parent) {
  ChapterNames names;
  if (!rows.ok()) return names;
  for (const Row& r : *rows) names.try_emplace({r.*parent, r.number}, r.name);
  return names;
}

}  // namespace

std::optional<app_api::ResourceBasicRes> AppUseCase::getBasicFromVideo(
    const app_api::Video& video, const app_api::ResourceBasicReq* item) const {
  if (video.id() == 0 || item == nullptr) return std::nullopt;
  app_api::ResourceBasicRes res = BasicOf(video);
  if (item->episode() > 0 && item->play_index() > 0) {
    auto ep = EpisodeName(video.play_url(), item->play_index(), item->episode());
    if (ep.has_value()) res.set_name(video.name() + " " + *ep);
  }
  return res;
}

std::optional<app_api::ResourceBasicRes> AppUseCase::getBasicFromPicture(
    const Ctx& ctx, const app_api::Picture& picture, const app_api::ResourceBasicReq* item) const {
  return ChapteredBasic(picture, item, [&](int64_t id, int64_t n) -> std::optional<std::string> {
    // A missing chapter or a failed read keeps the plain name.
    auto chapter = getPictureChapter(ctx, {.picture_id = id, .number = n});
    if (!chapter.ok()) return std::nullopt;
    return chapter->name();
  });
}

std::optional<app_api::ResourceBasicRes> AppUseCase::getBasicFromArticle(
    const Ctx& ctx, const app_api::Article& article, const app_api::ResourceBasicReq* item) const {
  return ChapteredBasic(article, item, [&](int64_t id, int64_t n) -> std::optional<std::string> {
    auto chapter = getArticleChapter(ctx, {.article_id = id, .number = n});
    if (!chapter.ok()) return std::nullopt;
    return chapter->name();
  });
}

Result<app_api::ResourceBasicRes> AppUseCase::GetResourceBasic(
    const Ctx& ctx, const app_api::ResourceBasicReq& req) const {
  std::optional<app_api::ResourceBasicRes> res;
  switch (req.resource_type()) {
    case cmd::kPopVideo: {
      auto video = getVideo(ctx, {.id = req.resource_id(), .site_id = req.site_id()});
      if (!video.ok()) return video.TakeError();
      res = getBasicFromVideo(*video, &req);
      break;
    }
    case cmd::kPopPicture: {
      auto picture = getPicture(ctx, {.id = req.resource_id(), .site_id = req.site_id()});
      if (!picture.ok()) return picture.TakeError();
      res = getBasicFromPicture(ctx, *picture, &req);
      break;
    }
    case cmd::kPopArticle: {
      auto article = getArticle(ctx, {.id = req.resource_id(), .site_id = req.site_id()});
      if (!article.ok()) return article.TakeError();
      res = getBasicFromArticle(ctx, *article, &req);
      break;
    }
    default:
      break;
  }
  if (!res.has_value()) return xerror::NotFoundErr.ErrWithMsg("资源不存在");
  return std::move(*res);
}

Result<app_api::ResourceBasicListRes> AppUseCase::ResourceBasicList(
    const Ctx& ctx, const app_api::ResourceBasicListReq& req) const {
  // The last item naming an id decides its episode or chapter.
  std::unordered_map<int64_t, const app_api::ResourceBasicReq*> item_of;
  std::vector<int64_t> ids;
  for (const app_api::ResourceBasicReq& item : req.list()) {
    item_of[item.resource_id()] = &item;
    ids.push_back(item.resource_id());
  }
  const std::function<const app_api::ResourceBasicReq*(int64_t)> item =
      [&](int64_t id) -> const app_api::ResourceBasicReq* {
    auto it = item_of.find(id);
    return it == item_of.end() ? nullptr : it->second;
  };

  app_api::ResourceBasicListRes res;
  if (ids.empty()) return res;  // nothing asked: no read
  auto append = [&](std::optional<app_api::ResourceBasicRes> basic) {
    if (basic.has_value()) *res.add_list() = std::move(*basic);
  };
  switch (req.resource_type()) {
    case cmd::kPopVideo: {
      auto list = videoList(ctx, {.site_id = req.site_id(), .id_list = ids});
      if (!list.ok()) return list.TakeError();
      for (const app_api::Video& v : list->list()) append(getBasicFromVideo(v, item(v.id())));
      break;
    }
    case cmd::kPopPicture: {
      auto list = pictureList(ctx, {.site_id = req.site_id(), .id_list = ids});
      if (!list.ok()) return list.TakeError();
      const ChapterNames names =
          NamesOf(app_->PictureChapterNames(ctx, WantedChapters(list->list(), item)),
                  &model::PictureChapter::picture_id);
      for (const app_api::Picture& p : list->list()) {
        append(ChapteredBasic(p, item(p.id()), NameIn(names)));
      }
      break;
    }
    case cmd::kPopArticle: {
      auto list = articleList(ctx, {.site_id = req.site_id(), .id_list = ids});
      if (!list.ok()) return list.TakeError();
      const ChapterNames names =
          NamesOf(app_->ArticleChapterNames(ctx, WantedChapters(list->list(), item)),
                  &model::ArticleChapter::article_id);
      for (const app_api::Article& a : list->list()) {
        append(ChapteredBasic(a, item(a.id()), NameIn(names)));
      }
      break;
    }
    default:
      break;  // another kind lists nothing
  }
  return res;
}

}  // namespace lr::biz
