/*
 * Lets one use case work on either the atlas or the article table by wrapping each repository in
 * the same store interface. A call arrives with a ChapteredItem or a query, is turned into the
 * repository's own row or command, and the answer is copied back into the shared records. Both
 * directions go through CopyColumns, so a column added there reaches reads and writes alike. The
 * wrappers hold nothing but the shared repository, and errors pass through as they came.
 */
#include "internal/biz/chaptered_items.h"

#include <utility>
#include <vector>

namespace lr::biz {
namespace {

// The atlas's own columns, which an article row does not have.
template <class Row>
constexpr bool kHasImages = requires(Row r) {
  // Only the presence of both members is tested, and a row with just one of them counts as having
  // none.
  r.picture_count;
  r.file_type;
};

// Between a row and the item, either way round: the columns both have carry the same names.
template <class From, class To>
void CopyColumns(const From& from, To* to) {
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
  // if constexpr drops the branch when either side lacks the members, so the article instantiation
  // compiles; its items keep both fields at 0.
  if constexpr (kHasImages<From> && kHasImages<To>) {
    to->picture_count = from.picture_count;
    to->file_type = from.file_type;
  }
}

template <class Row>
ChapteredItem ItemOf(const Row& row) {
  ChapteredItem item;
  CopyColumns(row, &item);
  return item;
}

template <class Row>
Row RowOf(const ChapteredItem& item) {
  Row row;
  CopyColumns(item, &row);
  return row;
}

// Paging, sort and the other list filters are left out, so the count covers just the four criteria
// named here.
repo::ContentCountCmd CountCmdOf(const ChapteredQuery& q) {
  return {.site_id = q.site_id, .categ_id = q.categ_id, .author = q.author, .name = q.name};
}

// One module's repository seen as the use case's store.
template <class Rows>
class RowItems final : public ChapteredItems {
 public:
  using Row = typename Rows::Item;

  explicit RowItems(std::shared_ptr<const repo::ChapteredRepo<Rows>> rows)
      : rows_(std::move(rows)) {}

  Error Add(const Ctx& ctx, ChapteredItem* item) const override {
    Row row = RowOf<Row>(*item);
    Error e = rows_->Add(ctx, &row);
    // The repository may have stored the row under another id, so it is handed back; this happens
    // on a failed add too.
    item->id = row.id;
    return e;
  }
  Error Update(const Ctx& ctx, const ChapteredItem& item) const override {
    // The repository gets a local copy, so anything it writes into the row stays out of the
    // caller's item.
    Row row = RowOf<Row>(item);
    return rows_->Update(ctx, &row);
  }
  Error Delete(const Ctx& ctx, const std::vector<int64_t>& ids) const override {
    return rows_->Delete(ctx, ids);
  }
  Result<int64_t> Count(const Ctx& ctx, const ChapteredQuery& query) const override {
    return rows_->GetCount(ctx, CountCmdOf(query));
  }
  Result<ChapteredList> List(const Ctx& ctx, const ChapteredQuery& query) const override {
    auto page = rows_->GetList(ctx, query);
    if (!page.ok()) return page.TakeError();
    ChapteredList list;
    list.items.reserve(page->items.size());
    for (const auto& r : page->items) list.items.push_back(ItemOf(r));
    list.total = page->total;
    return list;
  }
  Result<ChapteredDetail> Detail(const Ctx& ctx, int64_t id) const override {
    auto d = rows_->GetDetail(ctx, id);
    if (!d.ok()) return d.TakeError();
    ChapteredDetail out{.item = ItemOf(d->item), .extra = std::move(d->extra), .chapters = {}};
    for (auto& c : d->chapters) {
      // kChapterText is a pointer to member that picks the column holding this module's chapter
      // text.
      out.chapters.push_back({std::move(c.*Rows::kChapterText), c.number, c.name});
    }
    return out;
  }
  Error EditChapters(const Ctx& ctx, int64_t id,
                     const std::vector<repo::ChapterInput>& chapters) const override {
    return rows_->EditChapter(ctx, {.chapters = chapters, .item_id = id});
  }
  Result<std::vector<model::AlbumCollection>> AlbumLinks(
      const Ctx& ctx, const std::vector<int64_t>& ids) const override {
    return rows_->GetAlbumLinks(ctx, ids);
  }

 private:
  const std::shared_ptr<const repo::ChapteredRepo<Rows>> rows_;
};

}  // namespace

std::shared_ptr<const ChapteredItems> NewPictureItems(
    std::shared_ptr<const repo::PictureRepo> pictures) {
  return std::make_shared<RowItems<repo::PictureRows>>(std::move(pictures));
}

std::shared_ptr<const ChapteredItems> NewArticleItems(
    std::shared_ptr<const repo::ArticleRepo> articles) {
  return std::make_shared<RowItems<repo::ArticleRows>>(std::move(articles));
}

}  // namespace lr::biz
