/*
 * Runs the list, detail, add, update and delete of chaptered items for whichever module it was
 * built with. Add and Update first validate the form and read the duplicate settings, then do
 * everything else in one ExecTx callback: the duplicate test, the item's row, and WriteAround for
 * what hangs off it. The row comes first because the links, chapters, keywords and popularity
 * record are keyed by its id. The object keeps just its module data and repositories, both const,
 * so calls share no changing state here.
 */
#include "internal/biz/chaptered_usecase.h"

#include <chrono>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "common/log/log.h"
#include "internal/biz/stored_extra.h"
#include "internal/repo/not_found.h"
#include "internal/util/id/id10.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

constexpr size_t kMaxImagesPerChapter = 100;

// Images over all chapters: each non-empty address text counts its "\n"-separated parts.
int64_t ImageCountOf(const std::vector<repo::ChapterInput>& chapters) {
  // Texts "a\nb" and "" give 2 + 0 = 2. Without the test for empty text the second would count 1,
  // since SplitEvery returns one empty piece for it.
  int64_t n = 0;
  for (const auto& c : chapters) {
    if (!c.text.empty()) n += static_cast<int64_t>(SplitEvery(c.text, '\n').size());
  }
  return n;
}

// The added total counts in the popularity only with compensation 1.
int64_t AddedPopularity(const ChapteredForm& form) {
  return form.extra.pop_compensated == 1 ? form.extra.pop_add_total : 0;
}

}  // namespace

ChapteredUseCase::ChapteredUseCase(const ChapteredModule& module, ChapteredUseCaseDeps deps)
    : module_(module), d_(std::move(deps)) {}

Error ChapteredUseCase::Validate(const ChapteredForm& form) const {
  if (Error e = CheckCoins(form.item.price_type, form.item.price)) return e;
  std::unordered_set<int64_t> numbers;
  for (const auto& c : form.chapters) {
    // Exactly 100 pieces still pass. A trailing newline adds an empty piece that counts towards
    // the limit.
    if (module_.image_chapters && SplitEvery(c.text, '\n').size() > kMaxImagesPerChapter) {
      return xerror::RequestParamErr.ErrWithMsg("单个章节最多可添加100张图片");
    }
    // insert reports false for a number already seen, so 1, 2, 1 fails at the third chapter.
    if (!numbers.insert(c.chapter_no).second) {
      return xerror::RequestParamErr.ErrWithMsg("章节编号重复");
    }
  }
  return Error();
}

// The chapter count sent in the form is overwritten from the chapters themselves; without image
// chapters picture_count stays as the form gave it.
ChapteredItem ChapteredUseCase::RowOf(const ChapteredForm& form) const {
  ChapteredItem row = form.item;
  row.chapter_count = static_cast<int64_t>(form.chapters.size());
  if (module_.image_chapters) row.picture_count = ImageCountOf(form.chapters);
  return row;
}

Result<ChapteredPage> ChapteredUseCase::List(const Ctx& ctx, const ChapteredQuery& query) const {
  auto list = d_.items->List(ctx, query);
  if (!list.ok()) {
    // Only this read is masked by the bare error; a failed link read below keeps its own.
    if (module_.list_as_db_err) return xerror::DbOperationErr.Error();
    return list.TakeError();
  }

  // The album links of the whole page in one read.
  std::vector<int64_t> ids;
  ids.reserve(list->items.size());
  for (const auto& p : list->items) ids.push_back(p.id);
  auto links = d_.items->AlbumLinks(ctx, ids);
  if (!links.ok()) return links.TakeError();
  std::unordered_map<int64_t, std::vector<model::AlbumCollection>> by_item;
  for (auto& l : *links) by_item[l.res_id].push_back(std::move(l));

  ChapteredPage page;
  page.albums.reserve(list->items.size());
  // operator[] gives an empty list to an item without links, which keeps albums[i] in step with
  // items[i]. The items must still be in list here, so the move into page comes after the loop.
  for (const auto& p : list->items) page.albums.push_back(by_item[p.id]);
  page.list = std::move(*list);
  return page;
}

Result<ChapteredView> ChapteredUseCase::Detail(const Ctx& ctx, int64_t id) const {
  auto detail = d_.items->Detail(ctx, id);
  if (!detail.ok()) return detail.TakeError();
  const int64_t item_id = detail->item.id;
  // The first failed read ends the call, so a view is never returned half filled.
  auto albums = d_.album_repo->GetResAlbum(ctx, item_id);
  if (!albums.ok()) return albums.TakeError();
  auto types = d_.type_repo->GetResType(ctx, item_id);
  if (!types.ok()) return types.TakeError();
  auto tags = d_.tag_repo->GetResTag(ctx, item_id);
  if (!tags.ok()) return tags.TakeError();
  auto pop = GetPopWindows(ctx, *d_.extra_repo, id, std::chrono::system_clock::now());
  if (!pop.ok()) return pop.TakeError();
  return ChapteredView{.detail = std::move(*detail),
                       .albums = std::move(*albums),
                       .types = std::move(*types),
                       .tags = std::move(*tags),
                       .pop = *pop};
}

Result<bool> ChapteredUseCase::Existed(const Ctx& ctx, const ChapteredForm& form,
                                       const DuplicateCriteria& c) const {
  ChapteredQuery query;
  query.site_id = form.item.site_id;
  if (c.category) query.categ_id = form.item.categ_id;
  if (c.author) query.author = form.item.author;
  query.name = form.item.name;
  auto n = d_.items->Count(ctx, query);
  if (!n.ok()) return n.TakeError();
  return *n > 0;
}

Result<bool> ChapteredUseCase::ExistedUpdate(const Ctx& ctx, const ChapteredForm& form,
                                             const DuplicateCriteria& c) const {
  auto stored = d_.items->Detail(ctx, form.item.id);
  if (!stored.ok()) return stored.TakeError();
  ChapteredQuery query;
  query.site_id = stored->item.site_id;
  query.name = form.item.name;
  // Two rows are enough to decide: with a limit of 1, the item's own row could hide another of the
  // same name.
  query.limit = 2;
  if (c.category) query.categ_id = form.item.categ_id;
  if (c.author) query.author = form.item.author;
  auto list = d_.items->List(ctx, query);
  if (!list.ok()) return list.TakeError();
  const auto& items = list->items;
  if (items.size() >= 2) return true;
  // For item 5, a result of {5} is its own row and no duplicate, while {7} is one.
  return items.size() == 1 && items[0].id != form.item.id;
}

Error ChapteredUseCase::WriteAround(const Ctx& ctx, const ChapteredForm& form, int64_t id,
                                    bool update) const {
  // On an add there are no old links to remove, so an empty list needs no call; on an update the
  // call must run to clear them.
  if (update || !form.album_ids.empty()) {
    const repo::EditResAlbumCmd albums{
        .album_ids = form.album_ids, .res_id = id, .module = module_.module};
    if (Error e = d_.album_repo->EditResAlbum(ctx, albums)) {
      if (update && repo::IsNotFound(e)) {
        return xerror::ResourceNotFound.ErrWithMsg(module_.update_missing);
      }
      return e;
    }
  }
  const repo::EditResTypeCmd types{
      .module = module_.module, .res_id = id, .type_ids = form.type_ids};
  if (Error e = d_.type_repo->EditResType(ctx, types)) return e;
  if (update || !form.tags.empty()) {
    const repo::EditResTagCmd tags{.module = module_.module, .res_id = id, .tags = form.tags};
    if (Error e = d_.tag_repo->EditResTag(ctx, tags)) return e;
  }
  if (Error e = d_.items->EditChapters(ctx, id, form.chapters)) return e;
  const repo::EditKeywordCmd words{
      .keywords = SplitEvery(form.item.keywords, ','), .res_id = id, .module = module_.module};
  if (Error e = d_.keyword_repo->EditKeyword(ctx, words)) return e;
  // A bad star is found only here; the returned error makes the callback fail, which undoes the
  // writes above.
  auto star = StoredStar(form.pop_add_star);
  if (!star.ok()) return star.TakeError();
  // The form is const, so the owner, module and stored star are set on a copy.
  model::Extra extra = form.extra;
  extra.res_id = id;
  extra.module = module_.module;
  extra.pop_add_star = *star;
  return update ? d_.extra_repo->UpdateExtraAdd(ctx, extra) : d_.extra_repo->AddExtra(ctx, extra);
}

Error ChapteredUseCase::Add(const Ctx& ctx, const ChapteredForm& form) const {
  if (Error e = Validate(form)) return e;
  const DuplicateCriteria criteria = ReadDuplicateCriteria(*d_.system_repo, module_.settings_kind);
  return d_.data->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    auto dup = Existed(tx, form, criteria);
    if (!dup.ok()) {
      // An empty text turns the log off; the pointer itself must not be null.
      if (*module_.existed_log != '\0') {
        log::Warn(ctx, "msg", module_.existed_log, "err", dup.error());
      }
      return dup.TakeError();
    }
    if (*dup) return xerror::RequestParamErr.ErrWithMsg(module_.exists);
    ChapteredItem row = RowOf(form);
    row.id = util::GenerateId10();
    row.popularity = AddedPopularity(form);
    // Drawn again inside when another process holds the id; the rest takes the stored one.
    if (Error e = d_.items->Add(tx, &row)) return e;
    return WriteAround(tx, form, row.id, false);
  });
}

Error ChapteredUseCase::Update(const Ctx& ctx, const ChapteredForm& form) const {
  if (Error e = Validate(form)) return e;
  const DuplicateCriteria criteria = ReadDuplicateCriteria(*d_.system_repo, module_.settings_kind);
  return d_.data->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    auto dup = ExistedUpdate(tx, form, criteria);
    if (!dup.ok()) return dup.TakeError();
    if (*dup) return xerror::RequestParamErr.ErrWithMsg(module_.exists);
    ChapteredItem row = RowOf(form);
    // Read before WriteAround replaces the added counts, so the popularity is worked out from the
    // record as it stood.
    auto stored = FindExtra(tx, *d_.extra_repo, row.id);
    if (!stored.ok()) return stored.TakeError();
    row.popularity = UpdatedPopularity(*stored, AddedPopularity(form));
    if (Error e = d_.items->Update(tx, row)) return e;
    return WriteAround(tx, form, row.id, true);
  });
}

Error ChapteredUseCase::Delete(const Ctx& ctx, const std::vector<int64_t>& ids) const {
  Error e = d_.items->Delete(ctx, ids);
  // A successful delete holds no error and falls through to the plain return.
  if (e && module_.delete_as_request_err) return xerror::RequestParamErr.Error();
  return e;
}

}  // namespace lr::biz
