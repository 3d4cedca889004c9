// Short summaries of videos, atlases and articles, optionally naming one episode or chapter.
#include <cstdint>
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
  if (picture.id() == 0 || item == nullptr) return std::nullopt;
  app_api::ResourceBasicRes res = BasicOf(picture);
  const int64_t n = item->episode();
  if (n > 0 && picture.chapter_count() > 1 && picture.chapter_count() >= n) {
    // A missing chapter or a failed read keeps the plain name.
    auto chapter = getPictureChapter(ctx, {.picture_id = item->resource_id(), .number = n});
    if (chapter.ok()) res.set_name(picture.name() + " " + chapter->name());
  }
  return res;
}

std::optional<app_api::ResourceBasicRes> AppUseCase::getBasicFromArticle(
    const Ctx& ctx, const app_api::Article& article, const app_api::ResourceBasicReq* item) const {
  if (article.id() == 0 || item == nullptr) return std::nullopt;
  app_api::ResourceBasicRes res = BasicOf(article);
  const int64_t n = item->episode();
  if (n > 0 && article.chapter_count() > 1 && article.chapter_count() >= n) {
    auto chapter = getArticleChapter(ctx, {.article_id = item->resource_id(), .number = n});
    if (chapter.ok()) res.set_name(article.name() + " " + chapter->name());
  }
  return res;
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
  auto item = [&](int64_t id) -> const app_api::ResourceBasicReq* {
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
      for (const app_api::Picture& p : list->list()) {
        append(getBasicFromPicture(ctx, p, item(p.id())));
      }
      break;
    }
    case cmd::kPopArticle: {
      auto list = articleList(ctx, {.site_id = req.site_id(), .id_list = ids});
      if (!list.ok()) return list.TakeError();
      for (const app_api::Article& a : list->list()) {
        append(getBasicFromArticle(ctx, a, item(a.id())));
      }
      break;
    }
    default:
      break;  // another kind lists nothing
  }
  return res;
}

}  // namespace lr::biz
