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
#include "internal/util/playurl/play_url_json.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {

namespace cmd = repo::app;
using app::ResourceBasic;
using app::ResourceItem;

namespace {

template <class Row>
ResourceBasic BasicOf(const Row& m) {
  return {.id = m.id,
          .name = m.name,
          .cover = m.cover_horizontal.empty() ? m.cover_vertical : m.cover_horizontal,
          .price_type = m.price_type,
          .price = m.price};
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

// A summary of the video, its name followed by the episode's when the item names one.
std::optional<ResourceBasic> VideoBasic(const model::Video& video, const ResourceItem* item) {
  if (video.id == 0 || item == nullptr) return std::nullopt;
  ResourceBasic res = BasicOf(video);
  if (item->episode > 0 && item->play_index > 0) {
    auto ep = EpisodeName(video.play_url, item->play_index, item->episode);
    if (ep.has_value()) res.name = video.name + " " + *ep;
  }
  return res;
}

// The chapter number a summary of m names, when it names one: a positive episode within more
// than one chapter.
template <class Row>
std::optional<int64_t> NamedChapter(const Row& m, const ResourceItem* item) {
  const int64_t n = item->episode;
  if (n > 0 && m.chapter_count > 1 && m.chapter_count >= n) return n;
  return std::nullopt;
}

// The summary of an atlas or article, its name followed by the chapter's when name_of(id,
// number) finds one.
template <class Row, class NameOf>
std::optional<ResourceBasic> ChapteredBasic(const Row& m, const ResourceItem* item,
                                            const NameOf& name_of) {
  if (m.id == 0 || item == nullptr) return std::nullopt;
  ResourceBasic res = BasicOf(m);
  if (auto n = NamedChapter(m, item)) {
    if (auto chapter = name_of(item->resource_id, *n)) res.name = m.name + " " + *chapter;
  }
  return res;
}

// The chapters that the summaries of a list name, read at once: chapter names by (resource id,
// number), the lowest chapter id among equals. A failed read names none, as a failed single
// read does.
using ChapterNames = std::map<std::pair<int64_t, int64_t>, std::string>;
using ItemOf = std::function<const ResourceItem*(int64_t)>;

template <class Row>
cmd::ChapterNamesCmd WantedChapters(const std::vector<Row>& list, const ItemOf& item) {
  std::set<int64_t> parents, numbers;
  for (const Row& m : list) {
    const ResourceItem* it = item(m.id);
    if (m.id == 0 || it == nullptr) continue;
    if (auto n = NamedChapter(m, it)) {
      parents.insert(it->resource_id);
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

// A chapter's name by a single read; a missing chapter or a failed read names none.
template <class Chapter>
std::optional<std::string> NameOfRead(const Result<Chapter>& chapter) {
  if (!chapter.ok()) return std::nullopt;
  return chapter->name;
}

}  // namespace

Result<ResourceBasic> AppUseCase::GetResourceBasic(const Ctx& ctx, int64_t site_id,
                                                   int64_t resource_type,
                                                   const ResourceItem& item) const {
  std::optional<ResourceBasic> res;
  switch (resource_type) {
    case constant::kModuleVideo: {
      auto video = getVideo(ctx, {.id = item.resource_id, .site_id = site_id});
      if (!video.ok()) return video.TakeError();
      res = VideoBasic(video->row, &item);
      break;
    }
    case constant::kModulePicture: {
      auto picture = getPicture(ctx, {.id = item.resource_id, .site_id = site_id});
      if (!picture.ok()) return picture.TakeError();
      res = ChapteredBasic(picture->row, &item, [&](int64_t id, int64_t n) {
        return NameOfRead(GetPictureChapter(ctx, {.picture_id = id, .number = n}));
      });
      break;
    }
    case constant::kModuleArticle: {
      auto article = getArticle(ctx, {.id = item.resource_id, .site_id = site_id});
      if (!article.ok()) return article.TakeError();
      res = ChapteredBasic(article->row, &item, [&](int64_t id, int64_t n) {
        return NameOfRead(GetArticleChapter(ctx, {.article_id = id, .number = n}));
      });
      break;
    }
    default:
      break;
  }
  if (!res.has_value()) return xerror::NotFoundErr.ErrWithMsg("资源不存在");
  return std::move(*res);
}

Result<std::vector<ResourceBasic>> AppUseCase::ResourceBasicList(
    const Ctx& ctx, int64_t site_id, int64_t resource_type,
    const std::vector<ResourceItem>& items) const {
  // The last item naming an id decides its episode or chapter.
  std::unordered_map<int64_t, const ResourceItem*> item_of;
  std::vector<int64_t> ids;
  for (const ResourceItem& item : items) {
    item_of[item.resource_id] = &item;
    ids.push_back(item.resource_id);
  }
  const ItemOf item = [&](int64_t id) -> const ResourceItem* {
    auto it = item_of.find(id);
    return it == item_of.end() ? nullptr : it->second;
  };

  std::vector<ResourceBasic> res;
  if (ids.empty()) return res;  // nothing asked: no read
  auto append = [&](std::optional<ResourceBasic> basic) {
    if (basic.has_value()) res.push_back(std::move(*basic));
  };
  switch (resource_type) {
    case constant::kModuleVideo: {
      auto list = VideoList(ctx, {.site_id = site_id, .id_list = ids});
      if (!list.ok()) return list.TakeError();
      for (const model::Video& v : list->rows) append(VideoBasic(v, item(v.id)));
      break;
    }
    case constant::kModulePicture: {
      auto list = PictureList(ctx, {.site_id = site_id, .id_list = ids});
      if (!list.ok()) return list.TakeError();
      const ChapterNames names =
          NamesOf(app_->PictureChapterNames(ctx, WantedChapters(list->rows, item)),
                  &model::PictureChapter::picture_id);
      for (const model::Picture& p : list->rows)
        append(ChapteredBasic(p, item(p.id), NameIn(names)));
      break;
    }
    case constant::kModuleArticle: {
      auto list = ArticleList(ctx, {.site_id = site_id, .id_list = ids});
      if (!list.ok()) return list.TakeError();
      const ChapterNames names =
          NamesOf(app_->ArticleChapterNames(ctx, WantedChapters(list->rows, item)),
                  &model::ArticleChapter::article_id);
      for (const model::Article& a : list->rows)
        append(ChapteredBasic(a, item(a.id), NameIn(names)));
      break;
    }
    default:
      break;  // another kind lists nothing
  }
  return res;
}

}  // namespace lr::biz
