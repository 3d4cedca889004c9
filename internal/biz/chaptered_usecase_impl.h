// The operations of ChapteredUseCase, included by the one source file of each module, which
// instantiates them for its traits.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "common/log/log.h"
#include "internal/biz/categ_tree.h"
#include "internal/biz/chaptered_usecase.h"
#include "internal/biz/pop_windows.h"
#include "internal/biz/res_tags.h"
#include "internal/biz/stored_extra.h"
#include "internal/repo/not_found.h"
#include "internal/util/id/id10.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace chaptered {

// Reads most of the form through the traits M, so the modules may name their fields differently;
// what is read from req directly, such as publish_state and chapters_size, must exist under that
// name. The shared part sets no id, site or popularity; Add and Update fill in what they need.
template <class M, class Req>
typename M::Row RowOf(const Req& req) {
  typename M::Row row;
  row.name = M::name(req);
  row.categ_id = M::categ_id(req);
  row.subcateg_id = M::subcateg_id(req);
  row.publish_status = req.publish_state();
  row.price = M::price(req);
  row.price_type = M::price_type(req);
  row.author = M::author(req);
  row.status = M::status(req);
  row.introduction = M::introduction(req);
  row.cover_vertical = M::cover_vertical(req);
  row.cover_vertical_type = M::cover_vertical_type(req);
  row.cover_horizontal = M::cover_horizontal(req);
  row.cover_horizontal_type = M::cover_horizontal_type(req);
  row.chapter_count = req.chapters_size();
  row.keywords = M::keyword(req);
  // Runs last, so the module's hook sees a row whose shared columns are already set and may
  // overwrite them.
  M::RowExtras(&row, req);
  return row;
}

// Builds the popularity record from the form's added counts. star is the stored form from
// StoredStar (45 for 4.5), not the value in the request. The counters without add in their name,
// such as pop_total and pop_like, are left at their defaults.
template <class M, class Req>
model::Extra ExtraOf(const Req& req, int64_t id, int32_t star) {
  model::Extra e;
  e.res_id = id;
  e.module = M::kModule;
  e.pop_compensated = M::pop_compensated(req);
  e.pop_add_star = star;
  e.pop_add_total = M::pop_add_total(req);
  e.pop_add_day = M::pop_add_day(req);
  e.pop_add_week = M::pop_add_week(req);
  e.pop_add_month = M::pop_add_month(req);
  e.pop_add_people_count = M::pop_add_people_count(req);
  e.pop_add_view = M::pop_add_view(req);
  e.pop_add_like = M::pop_add_like(req);
  e.pop_add_collection = M::pop_add_collection(req);
  e.pop_add_share_count = M::pop_add_share_count(req);
  return e;
}

// The added total counts in the popularity only with compensation 1.
template <class M, class Req>
int64_t AddedPopularity(const Req& req) {
  // With an added total of 300, compensation 1 gives 300 and any other value gives 0.
  return M::pop_compensated(req) == 1 ? M::pop_add_total(req) : 0;
}

}  // namespace chaptered

template <class M>
ChapteredUseCase<M>::ChapteredUseCase(Deps deps)
    : store_(std::move(deps.content_repo)),
      album_repo_(std::move(deps.album_repo)),
      type_repo_(std::move(deps.type_repo)),
      data_(std::move(deps.data)),
      tag_repo_(std::move(deps.tag_repo)),
      extra_repo_(std::move(deps.extra_repo)),
      keyword_repo_(std::move(deps.keyword_repo)),
      system_repo_(std::move(deps.system_repo)) {}

// Stops at the first rule broken: coins, then for each chapter the module's own check and the
// repeated number. It needs nothing but the request, so Add and Update call it before opening a
// transaction.
template <class M>
template <class Req>
Error ChapteredUseCase<M>::ValidateRequest(const Req& req) {
  if (Error e = CheckCoins(M::price_type(req), M::price(req))) return e;
  std::unordered_set<int64_t> numbers;
  for (const auto& c : req.chapters()) {
    if (Error e = M::CheckChapter(c)) return e;
    if (!numbers.insert(c.chapter_no()).second) {
      return xerror::RequestParamErr.ErrWithMsg("章节编号重复");
    }
  }
  return Error();
}

// Copies the request's filters into the repository command, reads one page, then joins the album
// links to it in memory, so the number of reads does not grow with the page.
template <class M>
Result<typename M::ListRes> ChapteredUseCase<M>::List(const Ctx& ctx,
                                                      const typename M::ListReq& req) const {
  typename M::ListCmd cmd;
  cmd.status = req.status();
  cmd.categ_id = req.categ_id();
  cmd.subcateg_id = req.subcateg_id();
  cmd.price_type = req.price_type();
  cmd.publish_state = req.publish_state();
  M::SetListId(&cmd, M::id(req));
  M::SetListKeyword(&cmd, M::keyword(req));
  cmd.site_id = req.site_id();
  cmd.offset = req.offset();
  cmd.limit = req.limit();
  cmd.sort = req.sort();
  cmd.order = req.order();
  auto list = M::ListRows(*store_, ctx, cmd);
  // M may replace the error of the row read; a failed link read below is returned unchanged.
  if (!list.ok()) return M::ListFailure(list.TakeError());
  const auto& items = M::ItemsOf(*list);

  // The album links of the whole page in one read.
  std::vector<int64_t> ids;
  ids.reserve(items.size());
  for (const auto& p : items) ids.push_back(p.id);
  auto links = store_->GetAlbumLinks(ctx, ids);
  if (!links.ok()) return links.TakeError();
  std::unordered_map<int64_t, std::vector<const model::AlbumCollection*>> by_item;
  // Pointers into links, not copies, so links must stay alive and unchanged until the response is
  // filled.
  for (const auto& l : *links) by_item[l.res_id].push_back(&l);

  typename M::ListRes res;
  for (const auto& p : items) {
    auto* item = M::AddListItem(&res);
    M::set_id(item, p.id);
    M::set_name(item, p.name);
    M::set_cover(item, p.cover_vertical);
    M::set_cover_type(item, p.cover_vertical_type);
    M::set_categ_id(item, p.categ_id);
    M::set_categ_name(item, p.categ_name);
    M::set_subcateg_id(item, p.subcateg_id);
    M::set_subcateg_name(item, p.subcateg_name);
    for (const auto* l : by_item[p.id]) {
      auto* a = M::add_album(item);
      a->set_album_id(l->album_id);
      a->set_album_name(l->album_name);
    }
    M::set_price(item, p.price);
    M::set_price_type(item, p.price_type);
    M::set_chapter_count(item, p.chapter_count);
    M::ListItemExtras(item, p);
    M::set_popularity(item, p.popularity);
    item->set_updated_at(p.updated_at);
    M::set_status(item, p.status);
  }
  res.set_total(static_cast<int32_t>(list->total));
  return res;
}

template <class M>
Result<std::vector<typename M::AlbumRef>> ChapteredUseCase<M>::GetResAlbum(const Ctx& ctx,
                                                                           int64_t id) const {
  auto links = album_repo_->GetResAlbum(ctx, id);
  if (!links.ok()) return links.TakeError();
  std::vector<typename M::AlbumRef> out;
  for (const auto& l : *links) {
    typename M::AlbumRef a;
    a.set_album_id(l.album_id);
    a.set_album_name(l.album_name);
    out.push_back(std::move(a));
  }
  return out;
}

// Gathers everything first and fills the response afterwards, so a failed read returns its error
// and no partial answer. The item read comes first: it supplies the id for the link reads, and its
// failure stops the call before them.
template <class M>
Result<typename M::DetailRes> ChapteredUseCase<M>::Detail(const Ctx& ctx,
                                                          const typename M::DetailReq& req) const {
  const int64_t id = M::id(req);
  auto detail = M::DetailOf(*store_, ctx, id);
  if (!detail.ok()) return detail.TakeError();
  // A reference into detail, like x below, so detail must outlive both.
  const auto& p = M::ItemOf(*detail);
  auto albums = GetResAlbum(ctx, p.id);
  if (!albums.ok()) return albums.TakeError();
  auto types = type_repo_->GetResType(ctx, p.id);
  if (!types.ok()) return types.TakeError();
  auto tags = tag_repo_->GetResTag(ctx, p.id);
  if (!tags.ok()) return tags.TakeError();
  const auto now = std::chrono::system_clock::now();
  auto pop = GetPopWindows(ctx, *extra_repo_, id, now);
  if (!pop.ok()) return pop.TakeError();

  const model::Extra& x = detail->extra;
  typename M::DetailRes res;
  M::set_id(&res, p.id);
  M::set_name(&res, p.name);
  M::set_categ_id(&res, p.categ_id);
  M::set_categ_name(&res, p.categ_name);
  M::set_subcateg_id(&res, p.subcateg_id);
  M::set_subcateg_name(&res, p.subcateg_name);
  for (auto& a : *albums) *M::add_album(&res) = std::move(a);
  res.set_publish_state(p.publish_status);
  M::set_author(&res, p.author);
  M::set_introduction(&res, p.introduction);
  M::set_cover_horizontal(&res, p.cover_horizontal);
  M::set_cover_horizontal_type(&res, p.cover_horizontal_type);
  M::set_cover_vertical(&res, p.cover_vertical);
  M::set_cover_vertical_type(&res, p.cover_vertical_type);
  M::set_status(&res, p.status);
  M::set_keyword(&res, p.keywords);
  for (const auto& t : *tags) {
    auto* tag = M::add_tags(&res);
    tag->set_tag_id(t.tag_id);
    tag->set_tag_name(t.tag_name);
  }
  M::set_pop_compensated(&res, x.pop_compensated);
  // Undoes the times ten of StoredStar: a stored 45 is shown as 4.5. Storing truncates, so 4.25 is
  // kept as 42 and comes back as 4.2.
  M::set_pop_add_star(&res, static_cast<float>(x.pop_add_star) / 10.0f);
  M::set_pop_add_total(&res, x.pop_add_total);
  M::set_pop_add_day(&res, x.pop_add_day);
  M::set_pop_add_week(&res, x.pop_add_week);
  M::set_pop_add_month(&res, x.pop_add_month);
  M::set_pop_add_people_count(&res, x.pop_add_people_count);
  M::set_pop_add_view(&res, x.pop_add_view);
  M::set_pop_add_like(&res, x.pop_add_like);
  M::set_pop_add_collection(&res, x.pop_add_collection);
  M::set_pop_add_share_count(&res, x.pop_add_share_count);
  M::set_pop_star(&res, static_cast<float>(x.pop_star) / 10.0f);
  M::set_pop_total(&res, x.pop_total);
  // Day, week and month come from GetPopWindows, called with the current time; the other collected
  // counters come from the record.
  M::set_pop_day(&res, pop->day);
  M::set_pop_week(&res, pop->week);
  M::set_pop_month(&res, pop->month);
  M::set_pop_people_count(&res, x.pop_people_count);
  M::set_pop_view(&res, x.pop_view);
  M::set_pop_like(&res, x.pop_like);
  M::set_pop_collection(&res, x.pop_collection);
  M::set_pop_share_count(&res, x.pop_share_count);
  M::DetailExtras(&res, p);
  for (const auto& c : detail->chapters) M::FillChapter(res.add_chapters(), c);
  M::set_price(&res, p.price);
  M::set_price_type(&res, p.price_type);
  for (const auto& t : *types) {
    auto* ty = M::add_types(&res);
    ty->set_type_id(t.type_id);
    ty->set_type_name(t.type_name);
  }
  return res;
}

// Tests an add for a duplicate inside its transaction. Site and name always take part; category
// and author do so just when the settings ask for them, and otherwise the command keeps its
// default for that filter.
template <class M>
Result<bool> ChapteredUseCase<M>::Existed(const Ctx& ctx, const typename M::AddReq& req,
                                          const DuplicateCriteria& c) const {
  typename M::CountCmd cmd;
  cmd.site_id = req.site_id();
  if (c.category) cmd.categ_id = M::categ_id(req);
  if (c.author) cmd.author = M::author(req);
  cmd.name = M::name(req);
  auto n = M::CountRows(*store_, ctx, cmd);
  if (!n.ok()) return n.TakeError();
  return *n > 0;
}

// Differs from Existed in that the item itself may match: an update that keeps the name must not
// be refused. It therefore needs the matching rows and their ids, not just a count.
template <class M>
Result<bool> ChapteredUseCase<M>::ExistedUpdate(const Ctx& ctx, const typename M::UpdateReq& req,
                                                const DuplicateCriteria& c) const {
  auto stored = M::DetailOf(*store_, ctx, M::id(req));
  if (!stored.ok()) return stored.TakeError();
  typename M::ListCmd cmd;
  // The site is that of the stored row, not a value from the request.
  cmd.site_id = M::ItemOf(*stored).site_id;
  cmd.name = M::name(req);
  cmd.limit = 2;
  if (c.category) cmd.categ_id = M::categ_id(req);
  if (c.author) cmd.author = M::author(req);
  auto list = M::ListRows(*store_, ctx, cmd);
  if (!list.ok()) return list.TakeError();
  const auto& items = M::ItemsOf(*list);
  // Of two rows at least one is another item, whichever order they come in.
  if (items.size() >= 2) return true;
  // When updating 8, a list of just 8 gives false and a list of just 9 gives true; an empty list
  // gives false.
  return items.size() == 1 && items[0].id != M::id(req);
}

// Writes what belongs to the item besides its own row, for Add (update false) and Update (update
// true). The steps run in turn and the first error is returned. Undoing the earlier steps is left
// to the caller's transaction, so ctx must be the transaction's context.
template <class M>
template <class Req>
Error ChapteredUseCase<M>::WriteAround(const Ctx& ctx, const Req& req, int64_t id,
                                       bool update) const {
  // An update passes even an empty list on, which is how a cleared selection removes the old
  // links. An add with none skips the call.
  if (update || !M::album_ids(req).empty()) {
    repo::EditResAlbumCmd albums;
    albums.album_ids.assign(M::album_ids(req).begin(), M::album_ids(req).end());
    albums.res_id = id;
    albums.module = M::kModule;
    if (Error e = album_repo_->EditResAlbum(ctx, albums)) {
      // An add returns the same not-found error as it came; only an update puts the module's text
      // on it.
      if (update && repo::IsNotFound(e)) {
        return xerror::ResourceNotFound.ErrWithMsg(M::kUpdateMissing);
      }
      return e;
    }
  }
  repo::EditResTypeCmd types;
  types.module = M::kModule;
  types.res_id = id;
  types.type_ids.assign(req.type_ids().begin(), req.type_ids().end());
  if (Error e = type_repo_->EditResType(ctx, types)) return e;
  if (update || !M::tags(req).empty()) {
    if (Error e = tag_repo_->EditResTag(ctx, ResTagCmd(M::kModule, id, M::tags(req)))) return e;
  }
  typename M::ChapterCmd chapters;
  M::SetChapterOwner(&chapters, id);
  for (const auto& c : req.chapters()) chapters.chapters.push_back(M::ChapterOf(c));
  if (Error e = store_->EditChapter(ctx, chapters)) return e;
  repo::EditKeywordCmd words;
  // Nothing is trimmed: "a, b" gives "a" and " b", and an empty keyword text gives one empty word.
  words.keywords = SplitEvery(M::keyword(req), ',');
  words.res_id = id;
  words.module = M::kModule;
  if (Error e = keyword_repo_->EditKeyword(ctx, words)) return e;
  // An out-of-range star is refused here and not in ValidateRequest, so the error has to leave
  // through the transaction callback to undo the writes above.
  auto star = StoredStar(M::pop_add_star(req));
  if (!star.ok()) return star.TakeError();
  const model::Extra extra = chaptered::ExtraOf<M>(req, id, *star);
  return update ? extra_repo_->UpdateExtraAdd(ctx, extra) : extra_repo_->AddExtra(ctx, extra);
}

template <class M>
Result<::api::duvevi_vovi::v1::common::CommonRes> ChapteredUseCase<M>::Add(
    const Ctx& ctx, const typename M::AddReq& req) const {
  if (Error e = ValidateRequest(req)) return e;
  const int64_t id = util::GenerateId10();
  const DuplicateCriteria criteria = ReadDuplicateCriteria(*system_repo_, M::kSettingsKind);
  return Done(data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    // tx, not ctx, must be passed to each repository call in here, or that call would run outside
    // the transaction.
    auto dup = Existed(tx, req, criteria);
    if (!dup.ok()) {
      if (*M::kExistedLog != '\0') log::Warn(ctx, "msg", M::kExistedLog, "err", dup.error());
      return dup.TakeError();
    }
    if (*dup) return xerror::RequestParamErr.ErrWithMsg(M::kExists);
    auto row = chaptered::RowOf<M>(req);
    row.id = id;
    row.popularity = chaptered::AddedPopularity<M>(req);
    row.site_id = req.site_id();
    if (Error e = M::AddRow(*store_, tx, &row)) return e;
    return WriteAround(tx, req, id, false);
  }));
}

// Follows the steps of Add with three differences: the id comes from the request, ExistedUpdate
// lets the item match itself, and the popularity builds on the stored record.
template <class M>
Result<::api::duvevi_vovi::v1::common::CommonRes> ChapteredUseCase<M>::Update(
    const Ctx& ctx, const typename M::UpdateReq& req) const {
  if (Error e = ValidateRequest(req)) return e;
  const DuplicateCriteria criteria = ReadDuplicateCriteria(*system_repo_, M::kSettingsKind);
  return Done(data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    auto dup = ExistedUpdate(tx, req, criteria);
    if (!dup.ok()) return dup.TakeError();
    if (*dup) return xerror::RequestParamErr.ErrWithMsg(M::kExists);
    auto row = chaptered::RowOf<M>(req);
    row.id = M::id(req);
    // Must come before WriteAround, whose UpdateExtraAdd writes the new added counts to this
    // record.
    auto stored = FindExtra(tx, *extra_repo_, row.id);
    if (!stored.ok()) return stored.TakeError();
    row.popularity = UpdatedPopularity(*stored, chaptered::AddedPopularity<M>(req));
    if (Error e = M::UpdateRow(*store_, tx, &row)) return e;
    return WriteAround(tx, req, row.id, true);
  }));
}

// Passes all the ids to one delete call and opens no transaction here. M picks the answer for a
// failure; a success gives a default response.
template <class M>
Result<::api::duvevi_vovi::v1::common::CommonRes> ChapteredUseCase<M>::Del(
    const Ctx& ctx, const typename M::DelReq& req) const {
  const std::vector<int64_t> ids(M::id(req).begin(), M::id(req).end());
  if (Error e = M::DeleteRows(*store_, ctx, ids)) return M::DeleteFailure(std::move(e));
  return CommonRes{};
}

}  // namespace lr::biz
