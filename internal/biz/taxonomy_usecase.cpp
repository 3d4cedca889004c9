/*
 * Runs the category, type and album operations of one content module by checking input, building
 * rows and handing them to the repositories. The list methods read the rows first, then fetch item
 * counts and join them by id into trees, groups or listed albums. The writes build rows that carry
 * the module's number where the repository is to be given it, and put name clashes into
 * user-facing text through ClashAs. Operations that must succeed or fail as a whole run inside
 * ExecTx, where the repository calls take the transaction's context tx instead of ctx. The
 * object's own state is set in the constructor and is not changed afterwards.
 */
#include "internal/biz/taxonomy_usecase.h"

#include <charconv>
#include <unordered_map>
#include <utility>

#include "internal/biz/album_price.h"
#include "internal/biz/categ_tree.h"
#include "internal/biz/name_clash.h"
#include "internal/biz/name_list.h"
#include "internal/repo/not_found.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

// The same limit stands in words in the message of AddType, so the two have to change together.
constexpr std::size_t kMaxTypeName = 30;
constexpr char kAlbumNameTaken[] = "专辑名称已存在";

// The grouped counts may leave out ids that have no items, so a missing id means 0 and not a
// failure.
int64_t CountOf(const std::map<int64_t, int64_t>& counts, int64_t id) {
  auto it = counts.find(id);
  return it == counts.end() ? int64_t{0} : it->second;
}

}  // namespace

// Parses strictly: the whole text has to be the number. "12" gives 12 and "-3" gives -3, while
// "12a" and " 12" are refused. Empty text gives 0, which the member list takes as no filter on the
// member.
Result<int64_t> MemberIdOf(const std::string& text, const char* bad) {
  if (text.empty()) return int64_t{0};
  const char* begin = text.data();
  const char* const stop = text.data() + text.size();
  // from_chars takes a minus sign but no plus, so one leading plus is stepped over: "+5" is read
  // as 5. "+-5" keeps its plus and so fails, instead of passing as -5, and a lone "+" fails too.
  if (*begin == '+' && text.size() > 1 && begin[1] != '-') ++begin;
  int64_t id = 0;
  auto [end, ec] = std::from_chars(begin, stop, id);
  // The error code covers text without leading digits and values beyond 64 bits. The end check
  // catches trailing characters: for "12a" parsing stops at the "a", short of stop.
  if (ec != std::errc() || end != stop) return xerror::RequestParamErr.ErrWithMsg(bad);
  return id;
}

// The module data is copied, but its texts are plain pointers, so the strings behind them must
// outlive this object. String literals, as in the three module constants, do.
TaxonomyUseCase::TaxonomyUseCase(const TaxonomyModule& module, TaxonomyUseCaseDeps deps)
    : module_(module),
      content_(std::move(deps.content)),
      album_repo_(std::move(deps.album_repo)),
      categ_repo_(std::move(deps.categ_repo)),
      type_repo_(std::move(deps.type_repo)),
      data_(std::move(deps.data)) {}

// Fills only what every category write shares. Site, parent, cover and position keep their
// defaults until the caller sets them.
model::Categ TaxonomyUseCase::Row(int64_t id, const std::string& name, int64_t order,
                                  int32_t status) const {
  return CategRow(module_.module, id, name, order, status);
}

// ---- categories and sub-categories

Result<std::vector<CategNode>> TaxonomyUseCase::ListCateg(const Ctx& ctx,
                                                          const CategQuery& query) const {
  auto read = categ_repo_->GetCategList(ctx, {.categ_id = query.categ_id,
                                              .site_id = query.site_id,
                                              .module = module_.module,
                                              .categ_status = query.categ_status});
  if (!read.ok()) return read.TakeError();
  std::vector<model::Categ> rows = std::move(*read);
  // Narrowing works on the rows already read and comes before the counts, so only the kept nodes
  // are counted.
  if (!query.keyword.empty()) rows = NarrowCategs(rows, query.keyword);

  // The item counts of every listed node in one grouped read per level.
  std::vector<int64_t> tops, subs;
  // The two levels are kept apart because the counts come back in two maps, one for categories and
  // one for sub-categories.
  for (const auto& row : rows) (IsTopCateg(row) ? tops : subs).push_back(row.id);
  auto counts = content_->CategCounts(ctx, tops, subs);
  if (!counts.ok()) return counts.TakeError();

  std::vector<CategNode> tree;
  // Maps a category id to its index in tree. An index stays valid while tree grows, whereas a
  // pointer or reference could dangle after a push_back reallocates.
  std::unordered_map<int64_t, size_t> listed;
  for (const auto& row : rows) {
    if (!IsTopCateg(row)) continue;
    listed.emplace(row.id, tree.size());
    tree.push_back({.row = row, .count = CountOf(counts->categ, row.id)});
  }
  // A second pass, so that a sub-category finds its parent even when its row comes first in the
  // list. With category 3 at index 0, a row with parent_id 3 goes into tree[0].subcategs.
  for (const auto& row : rows) {
    if (IsTopCateg(row)) continue;
    auto parent = listed.find(row.parent_id);
    if (parent == listed.end()) continue;  // its category is not listed
    tree[parent->second].subcategs.push_back(
        {.row = row, .count = CountOf(counts->subcateg, row.id)});
  }
  return tree;
}

Result<std::vector<model::Categ>> TaxonomyUseCase::ListAllCateg(const Ctx& ctx,
                                                                int64_t site_id) const {
  auto rows = categ_repo_->GetCategList(ctx, {.site_id = site_id, .module = module_.module});
  if (!rows.ok()) return rows.TakeError();
  std::vector<model::Categ> tops;
  // Rows are taken by non-const reference so that the top-level ones can be moved out; the
  // sub-categories are dropped here, after the read.
  for (auto& row : *rows) {
    if (IsTopCateg(row)) tops.push_back(std::move(row));
  }
  return tops;
}

// The id is 0 because the row is not stored yet. The repository's answer passes through ClashAs on
// success as well, so it must leave a success as it is.
Error TaxonomyUseCase::AddCateg(const Ctx& ctx, const CategEdit& edit) const {
  model::Categ row = Row(0, edit.name, edit.order, edit.status);
  row.site_id = edit.site_id;
  row.cover = edit.cover;
  row.position = edit.position;
  return ClashAs(categ_repo_->AddCateg(ctx, row), "分类已存在");
}

// The site in edit is not copied into the row; the id names the category to change.
Error TaxonomyUseCase::UpdateCateg(const Ctx& ctx, const CategEdit& edit) const {
  model::Categ row = Row(edit.id, edit.name, edit.order, edit.status);
  row.cover = edit.cover;
  row.position = edit.position;
  return ClashAs(categ_repo_->UpdateCateg(ctx, row), "分类已存在");
}

Error TaxonomyUseCase::DelCateg(const Ctx& ctx, const std::vector<int64_t>& ids) const {
  return data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    std::vector<int64_t> categs, subcategs;
    for (int64_t id : ids) {
      // Three outcomes are told apart: a top-level category, a sub-category, or an error. Of the
      // errors only not-found is skipped, so one stale id does not stop the others; any other
      // error ends the whole delete.
      auto top = categ_repo_->IsCateg(tx, id);
      if (!top.ok()) {
        if (repo::IsNotFound(top.error())) continue;
        return top.TakeError();
      }
      (*top ? categs : subcategs).push_back(id);
    }
    if (Error e = categ_repo_->DeleteSubCateg(tx, subcategs)) return e;
    if (Error e = categ_repo_->DeleteCateg(tx, categs)) return e;
    // Only the top-level ids are passed, so deleting a sub-category alone removes no types. A
    // failure here fails the transaction, including the category deletes before it.
    return type_repo_->DeleteTypeByCategIds(tx, categs);
  });
}

Error TaxonomyUseCase::AddSubcateg(const Ctx& ctx, const SubcategEdit& edit) const {
  const std::vector<std::string> names = SplitNames(edit.name);
  // All pieces are checked before the first add, so one name that is too long refuses the request
  // with nothing written.
  if (AnyNameLongerThan(names, kMaxSubcategName)) {
    return xerror::RequestParamErr.ErrWithMsg("单个子类名称不超过30个字");
  }
  for (const auto& name : names) {
    // Each piece becomes its own row with the same parent, order and status: "a,b" under category
    // 4 gives two rows with parent_id 4.
    model::Categ row = Row(0, name, edit.order, edit.status);
    row.parent_id = edit.categ_id;
    if (Error e = categ_repo_->AddSubCateg(ctx, row)) return ClashAs(std::move(e), "子类已存在");
  }
  return Error();
}

// The row carries no parent, so edit.categ_id has no effect here.
Error TaxonomyUseCase::UpdateSubcateg(const Ctx& ctx, const SubcategEdit& edit) const {
  return ClashAs(categ_repo_->UpdateSubCateg(ctx, Row(edit.id, edit.name, edit.order, edit.status)),
                 "子类已存在");
}

// Sorts the items into four lists before the transaction opens, so that inside it only repository
// calls remain. For category 1 marked deleted and category 2 holding sub-category 5 marked deleted
// and 6 kept, the lists are: deleted categories 1, deleted sub-categories 5, sub-categories 6,
// categories 2.
Error TaxonomyUseCase::BatchUpdateCateg(const Ctx& ctx,
                                        const std::vector<CategBatchItem>& items) const {
  std::vector<int64_t> deleted_categs, deleted_subcategs;
  std::vector<model::Categ> categs, subcategs;
  for (const auto& item : items) {
    if (item.deleted == 1) {
      deleted_categs.push_back(item.id);
      continue;
    }
    categs.push_back(Row(item.id, item.name, item.order, item.status));
    categs.back().cover = item.cover;
    for (const auto& sub : item.subcategs) {
      if (sub.deleted == 1) {
        deleted_subcategs.push_back(sub.id);
      } else {
        subcategs.push_back(Row(sub.id, sub.name, sub.order, sub.status));
      }
    }
  }
  return data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    if (!deleted_subcategs.empty()) {
      if (Error e = categ_repo_->DeleteSubCateg(tx, deleted_subcategs)) return e;
    }
    if (!deleted_categs.empty()) {
      if (Error e = categ_repo_->DeleteCateg(tx, deleted_categs)) return e;
    }
    for (const auto& row : subcategs) {
      if (Error e = categ_repo_->UpdateSubCategAll(tx, row)) {
        // The first failing row ends the batch. The text comes from module_ because the modules
        // word this clash differently, unlike the fixed texts of the single add and update.
        return ClashAs(std::move(e), module_.subcateg_batch_taken);
      }
    }
    for (const auto& row : categs) {
      if (Error e = categ_repo_->UpdateCategAll(tx, row)) {
        return ClashAs(std::move(e), module_.categ_batch_taken);
      }
    }
    return Error();
  });
}

// ---- types

Result<std::vector<TypeGroup>> TaxonomyUseCase::ListType(const Ctx& ctx,
                                                         repo::GetTypeCmd query) const {
  // Overwrites whatever module the caller put in the query, so a list cannot reach into another
  // module.
  query.module = module_.module;
  auto types = type_repo_->GetTypeList(ctx, query);
  if (!types.ok()) return types.TakeError();
  std::vector<int64_t> ids;
  ids.reserve(types->size());
  for (const auto& t : *types) ids.push_back(t.id);
  auto counts = content_->TypeCounts(ctx, ids);
  if (!counts.ok()) return counts.TakeError();

  // One group per category in the list's order, which is ascending category id.
  std::vector<TypeGroup> groups;
  // Maps a category id to its index in groups. For types in categories 2, 2 and 5, category 2 gets
  // index 0 and category 5 index 1; a category's name comes from its first type.
  std::unordered_map<int64_t, size_t> group_of;
  for (const auto& t : *types) {
    if (group_of.contains(t.categ_id)) continue;
    group_of.emplace(t.categ_id, groups.size());
    groups.push_back({.categ_id = t.categ_id, .categ_name = t.categ_name});
  }
  // The rows are moved out in this pass, so the ids and category names had to be read in the
  // earlier ones.
  for (auto& t : *types) {
    const int64_t count = CountOf(*counts, t.id);
    groups[group_of.at(t.categ_id)].types.push_back({.row = std::move(t), .count = count});
  }
  return groups;
}

Result<std::vector<model::Types>> TaxonomyUseCase::ListTypeByCateg(const Ctx& ctx,
                                                                   int64_t categ_id) const {
  return type_repo_->GetTypeList(
      ctx,
      {.categ_id = categ_id, .module = module_.module, .type_status = constant::kStatusEnabled});
}

Error TaxonomyUseCase::AddType(const Ctx& ctx, const TypeEdit& edit) const {
  const std::vector<std::string> names = SplitNames(edit.name);
  // As with sub-categories, every piece is checked before any is added.
  if (AnyNameLongerThan(names, kMaxTypeName)) {
    return xerror::RequestParamErr.ErrWithMsg("单个类型名称不超过30个字");
  }
  for (const auto& name : names) {
    model::Types row;
    row.module = module_.module;
    row.name = name;
    row.status = edit.status;
    row.categ_id = edit.categ_id;
    row.site_id = edit.site_id;
    row.order = edit.order;
    if (Error e = type_repo_->AddType(ctx, row)) return ClashAs(std::move(e), module_.type_taken);
  }
  return Error();
}

// Category and site are not copied from edit, so this call cannot move a type to another category.
Error TaxonomyUseCase::UpdateType(const Ctx& ctx, const TypeEdit& edit) const {
  model::Types row;
  row.id = edit.id;
  row.module = module_.module;
  row.name = edit.name;
  row.order = edit.order;  // never written by the single update
  row.status = edit.status;
  return ClashAs(type_repo_->UpdateType(ctx, row), module_.type_taken);
}

Error TaxonomyUseCase::DelType(const Ctx& ctx, const std::vector<int64_t>& ids) const {
  Error e = type_repo_->DeleteType(ctx, ids);
  // With the flag set, every failure of the delete becomes the same not-found answer, whatever its
  // cause.
  if (e && module_.type_delete_as_404) return xerror::ResourceNotFound.Error();
  return e;
}

Error TaxonomyUseCase::BatchUpdateType(const Ctx& ctx,
                                       const std::vector<TypeBatchItem>& items) const {
  std::vector<int64_t> deleted;
  std::vector<model::Types> rows;
  for (const auto& item : items) {
    if (item.deleted == 1) {
      deleted.push_back(item.id);
      continue;
    }
    model::Types row;  // no module: the batch leaves it as stored
    row.id = item.id;
    row.name = item.name;
    row.order = item.order;
    row.status = item.status;
    rows.push_back(std::move(row));
  }
  return data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    // Deletes first: a name they free can be taken in the same batch.
    if (!deleted.empty()) {
      if (Error e = type_repo_->DeleteType(tx, deleted)) {
        // Follows the same rule as DelType, so a failed delete answers alike in the single call
        // and the batch.
        return module_.type_delete_as_404 ? xerror::ResourceNotFound.Error() : std::move(e);
      }
    }
    for (const auto& row : rows) {
      if (Error e = type_repo_->UpdateTypeAll(tx, row)) {
        return ClashAs(std::move(e), module_.type_batch_taken);
      }
    }
    return Error();
  });
}

// ---- albums and their members

Result<std::vector<ListedAlbum>> TaxonomyUseCase::ListAlbum(const Ctx& ctx,
                                                            repo::GetAlbumCmd query) const {
  query.module = module_.module;
  auto albums = album_repo_->GetAlbumList(ctx, query);
  if (!albums.ok()) return albums.TakeError();
  std::vector<ListedAlbum> out;
  out.reserve(albums->size());
  // Each album costs two further reads, so 20 albums take 41 repository calls with the list
  // itself. An error on one album, including a price text that does not decode, fails the whole
  // list.
  for (auto& row : *albums) {
    auto count = album_repo_->GetAlbumResCount(ctx, row.id);
    if (!count.ok()) return count.TakeError();
    auto popularity = album_repo_->GetAlbumPopularity(ctx, row.id);
    if (!popularity.ok()) return popularity.TakeError();
    auto prices = DecodeAlbumPrice(row.price);
    if (!prices.ok()) return prices.TakeError();
    // The row is moved only now, after its id and price text have been used above.
    out.push_back({.row = std::move(row),
                   .count = *count,
                   .popularity = *popularity,
                   .prices = {prices->begin(), prices->end()}});
  }
  return out;
}

// Holds what add and update share. The id, order and site stay unset, and each caller fills in
// those it needs.
model::Album TaxonomyUseCase::AlbumRow(const AlbumEdit& edit) const {
  model::Album row;
  row.module = module_.module;
  row.name = edit.name;
  row.status = edit.status;
  // The encoder is given a protobuf repeated field, so the plain vector is copied into one first.
  google::protobuf::RepeatedField<int32_t> prices(edit.prices.begin(), edit.prices.end());
  row.price = EncodeAlbumPrice(prices);
  row.price_type = edit.price_type;
  row.position = edit.position;
  return row;
}

// edit.order is not copied, so a caller cannot choose the position of a new album.
Error TaxonomyUseCase::AddAlbum(const Ctx& ctx, const AlbumEdit& edit) const {
  model::Album row = AlbumRow(edit);
  row.site_id = edit.site_id;
  return ClashAs(album_repo_->AddAlbum(ctx, row), kAlbumNameTaken);
}

Error TaxonomyUseCase::UpdateAlbum(const Ctx& ctx, const AlbumEdit& edit) const {
  model::Album row = AlbumRow(edit);
  row.id = edit.id;
  // The order is passed on as sent, including 0 or less; the choice between move and edit is not
  // made in this method.
  row.order = edit.order;
  return ClashAs(album_repo_->UpdateAlbum(ctx, row), kAlbumNameTaken);
}

Error TaxonomyUseCase::DelAlbum(const Ctx& ctx, const std::vector<int64_t>& ids) const {
  return album_repo_->DeleteAlbum(ctx, ids);
}

// The id text is checked before the content is read, so a bad one answers with the module's own
// message and costs no query.
Result<std::vector<repo::AlbumMemberResult>> TaxonomyUseCase::AlbumMembers(
    const Ctx& ctx, const AlbumMembersQuery& query) const {
  auto id = MemberIdOf(query.member_id, module_.bad_member_id);
  if (!id.ok()) return id.TakeError();
  return content_->Members(ctx, query.album_id, *id, query.keyword);
}

// The command goes on as given, without the module's number being put in, and the repository's
// error comes back unchanged. The two methods below work the same way.
Error TaxonomyUseCase::AlbumAddMembers(const Ctx& ctx, const repo::AlbumResCmd& cmd) const {
  return album_repo_->AlbumAddRes(ctx, cmd);
}

Error TaxonomyUseCase::AlbumDelMembers(const Ctx& ctx, const repo::AlbumResCmd& cmd) const {
  return album_repo_->AlbumDelRes(ctx, cmd);
}

Error TaxonomyUseCase::UpdateAlbumMemberOrder(const Ctx& ctx,
                                              const repo::UpdateAlbumResOrderCmd& cmd) const {
  return album_repo_->UpdateAlbumResOrder(ctx, cmd);
}

}  // namespace lr::biz
