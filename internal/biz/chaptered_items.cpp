#include "internal/biz/chaptered_items.h"

#include <utility>
#include <vector>

namespace lr::biz {
namespace {

// The columns the atlas and article rows share, which carry the same names in both.
template <class Row>
void CopyShared(const Row& from, ChapteredItem* to) {
  to->id = from.id;
  to->name = from.name;
  to->categ_id = from.categ_id;
  to->categ_name = from.categ_name;
  to->subcateg_id = from.subcateg_id;
  to->subcateg_name = from.subcateg_name;
  to->publish_status = from.publish_status;
  to->price = from.price;
  to->price_type = from.price_type;
  to->author = from.author;
  to->status = from.status;
  to->introduction = from.introduction;
  to->cover_vertical = from.cover_vertical;
  to->cover_vertical_type = from.cover_vertical_type;
  to->cover_horizontal = from.cover_horizontal;
  to->cover_horizontal_type = from.cover_horizontal_type;
  to->chapter_count = from.chapter_count;
  to->popularity = from.popularity;
  to->keywords = from.keywords;
  to->site_id = from.site_id;
  to->updated_at = from.updated_at;
}

template <class Row>
void CopyShared(const ChapteredItem& from, Row* to) {
  to->id = from.id;
  to->name = from.name;
  to->categ_id = from.categ_id;
  to->categ_name = from.categ_name;
  to->subcateg_id = from.subcateg_id;
  to->subcateg_name = from.subcateg_name;
  to->publish_status = from.publish_status;
  to->price = from.price;
  to->price_type = from.price_type;
  to->author = from.author;
  to->status = from.status;
  to->introduction = from.introduction;
  to->cover_vertical = from.cover_vertical;
  to->cover_vertical_type = from.cover_vertical_type;
  to->cover_horizontal = from.cover_horizontal;
  to->cover_horizontal_type = from.cover_horizontal_type;
  to->chapter_count = from.chapter_count;
  to->popularity = from.popularity;
  to->keywords = from.keywords;
  to->site_id = from.site_id;
  to->updated_at = from.updated_at;
}

ChapteredItem ItemOf(const model::Picture& p) {
  ChapteredItem item;
  CopyShared(p, &item);
  item.picture_count = p.picture_count;
  item.file_type = p.file_type;
  return item;
}

ChapteredItem ItemOf(const model::Article& a) {
  ChapteredItem item;
  CopyShared(a, &item);
  return item;
}

model::Picture PictureOf(const ChapteredItem& item) {
  model::Picture p;
  CopyShared(item, &p);
  p.picture_count = item.picture_count;
  p.file_type = item.file_type;
  return p;
}

model::Article ArticleOf(const ChapteredItem& item) {
  model::Article a;
  CopyShared(item, &a);
  return a;
}

// The list command of either module from the query; the id and keyword filters are the
// module's own fields.
template <class Cmd>
Cmd ListCmdOf(const ChapteredQuery& q) {
  Cmd cmd;
  cmd.status = q.status;
  cmd.categ_id = q.categ_id;
  cmd.subcateg_id = q.subcateg_id;
  cmd.price_type = q.price_type;
  cmd.publish_state = q.publish_state;
  cmd.name = q.name;
  cmd.site_id = q.site_id;
  cmd.offset = q.offset;
  cmd.limit = q.limit;
  cmd.sort = q.sort;
  cmd.order = q.order;
  cmd.author = q.author;
  return cmd;
}

template <class Cmd>
Cmd CountCmdOf(const ChapteredQuery& q) {
  Cmd cmd;
  cmd.site_id = q.site_id;
  cmd.categ_id = q.categ_id;
  cmd.author = q.author;
  cmd.name = q.name;
  return cmd;
}

template <class Rows>
ChapteredList ListOf(const Rows& rows, int64_t total) {
  ChapteredList list;
  list.items.reserve(rows.size());
  for (const auto& r : rows) list.items.push_back(ItemOf(r));
  list.total = total;
  return list;
}

class PictureItems final : public ChapteredItems {
 public:
  explicit PictureItems(std::shared_ptr<const repo::PictureRepo> pictures)
      : pictures_(std::move(pictures)) {}

  Error Add(const Ctx& ctx, const ChapteredItem& item) const override {
    model::Picture row = PictureOf(item);
    return pictures_->AddPicture(ctx, &row);
  }
  Error Update(const Ctx& ctx, const ChapteredItem& item) const override {
    model::Picture row = PictureOf(item);
    return pictures_->UpdatePicture(ctx, &row);
  }
  Error Delete(const Ctx& ctx, const std::vector<int64_t>& ids) const override {
    return pictures_->DeletePicture(ctx, ids);
  }
  Result<int64_t> Count(const Ctx& ctx, const ChapteredQuery& query) const override {
    return pictures_->GetPictureCount(ctx, CountCmdOf<repo::GetPictureCountCmd>(query));
  }
  Result<ChapteredList> List(const Ctx& ctx, const ChapteredQuery& query) const override {
    auto cmd = ListCmdOf<repo::GetPictureCmd>(query);
    cmd.picture_id = query.item_id;
    cmd.picture_keyword = query.keyword;
    auto list = pictures_->GetPictureList(ctx, cmd);
    if (!list.ok()) return list.TakeError();
    return ListOf(list->pictures, list->total);
  }
  Result<ChapteredDetail> Detail(const Ctx& ctx, int64_t id) const override {
    auto d = pictures_->GetPictureDetail(ctx, id);
    if (!d.ok()) return d.TakeError();
    ChapteredDetail out{.item = ItemOf(d->picture), .extra = std::move(d->extra), .chapters = {}};
    for (auto& c : d->chapters) out.chapters.push_back({std::move(c.url), c.number, c.name});
    return out;
  }
  Error EditChapters(const Ctx& ctx, int64_t id,
                     const std::vector<repo::ChapterInput>& chapters) const override {
    return pictures_->EditChapter(ctx, {.chapters = chapters, .picture_id = id});
  }
  Result<std::vector<model::AlbumCollection>> AlbumLinks(
      const Ctx& ctx, const std::vector<int64_t>& ids) const override {
    return pictures_->GetAlbumLinks(ctx, ids);
  }

 private:
  const std::shared_ptr<const repo::PictureRepo> pictures_;
};

class ArticleItems final : public ChapteredItems {
 public:
  explicit ArticleItems(std::shared_ptr<const repo::ArticleRepo> articles)
      : articles_(std::move(articles)) {}

  Error Add(const Ctx& ctx, const ChapteredItem& item) const override {
    model::Article row = ArticleOf(item);
    return articles_->AddArticle(ctx, &row);
  }
  Error Update(const Ctx& ctx, const ChapteredItem& item) const override {
    model::Article row = ArticleOf(item);
    return articles_->UpdateArticle(ctx, &row);
  }
  Error Delete(const Ctx& ctx, const std::vector<int64_t>& ids) const override {
    return articles_->DeleteArticle(ctx, ids);
  }
  Result<int64_t> Count(const Ctx& ctx, const ChapteredQuery& query) const override {
    return articles_->GetArticleCount(ctx, CountCmdOf<repo::GetArticleCountCmd>(query));
  }
  Result<ChapteredList> List(const Ctx& ctx, const ChapteredQuery& query) const override {
    auto cmd = ListCmdOf<repo::GetArticleCmd>(query);
    cmd.article_id = query.item_id;
    cmd.article_keyword = query.keyword;
    auto list = articles_->GetArticleList(ctx, cmd);
    if (!list.ok()) return list.TakeError();
    return ListOf(list->articles, list->total);
  }
  Result<ChapteredDetail> Detail(const Ctx& ctx, int64_t id) const override {
    auto d = articles_->GetArticleDetail(ctx, id);
    if (!d.ok()) return d.TakeError();
    ChapteredDetail out{.item = ItemOf(d->article), .extra = std::move(d->extra), .chapters = {}};
    for (auto& c : d->chapters) out.chapters.push_back({std::move(c.content), c.number, c.name});
    return out;
  }
  Error EditChapters(const Ctx& ctx, int64_t id,
                     const std::vector<repo::ChapterInput>& chapters) const override {
    return articles_->EditChapter(ctx, {.chapters = chapters, .article_id = id});
  }
  Result<std::vector<model::AlbumCollection>> AlbumLinks(
      const Ctx& ctx, const std::vector<int64_t>& ids) const override {
    return articles_->GetAlbumLinks(ctx, ids);
  }

 private:
  const std::shared_ptr<const repo::ArticleRepo> articles_;
};

}  // namespace

std::shared_ptr<const ChapteredItems> NewPictureItems(
    std::shared_ptr<const repo::PictureRepo> pictures) {
  return std::make_shared<PictureItems>(std::move(pictures));
}

std::shared_ptr<const ChapteredItems> NewArticleItems(
    std::shared_ptr<const repo::ArticleRepo> articles) {
  return std::make_shared<ArticleItems>(std::move(articles));
}

}  // namespace lr::biz
