// The category, type and album operations that the video, atlas and article use cases share. A
// module's traits T bring what differs: the module number, the messages (their fields through
// LR_MODULE_FIELDS), the texts of its refusals, how it counts the items of a category or type and
// reads an album's members, and what its categories and albums carry beyond the shared columns.
//
// T provides:
//   kModule; the aliases of LR_CATEG_MESSAGES and LR_TAXONOMY_MESSAGES; the accessors of
//   LR_MODULE_FIELDS;
//   kCategBatchTaken, kSubcategBatchTaken (a name clash in the category batch);
//   CategCounts(store, categ repo, ctx, category ids, sub-category ids) -> Result<CategCounts>;
//   CategExtras(model::Categ*, add or update req), BatchCategExtras(model::Categ*, batch item),
//   ListedCategExtras(Categ*, const model::Categ&);
//   Store, the content repository the counts and members come from;
//   kTypeTaken, kTypeBatchTaken (a name clash in the single and the batch type writes);
//   kTypeDeleteAs404, kTypeBatchDeleteAs404 (a failed type delete answers a bare 404);
//   kBadMemberId (the member list's id that is not a decimal number);
//   TypeCounts(store, ctx, type ids) -> Result<map of type id to count>;
//   Members(store, ctx, album id, member id, keyword) -> Result<vector of member results> and
//   AddMember(member list reply) -> the new reply item;
//   AlbumExtras(model::Album*, req) and ListedAlbumExtras(Album*, const model::Album&).
#pragma once

#include <charconv>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/album_price.h"
#include "internal/biz/categ_tree.h"
#include "internal/biz/common_reply.h"
#include "internal/biz/name_list.h"
#include "internal/constant/types.h"
#include "internal/repo/album_repo.h"
#include "internal/repo/categ_repo.h"
#include "internal/repo/chaptered_store.h"
#include "internal/repo/not_found.h"
#include "internal/repo/transactor.h"
#include "internal/repo/types_repo.h"
#include "internal/xerror/xerror.h"
#include "lumenreel/v1/common/common.pb.h"

// The type and album messages of one module: TYPE_NS and ALBUM_NS are its namespaces, Item the
// member word of its album messages (Video, Picture, Article).
#define LR_TAXONOMY_MESSAGES(TYPE_NS, ALBUM_NS, Item)     \
  using ListTypeReq = TYPE_NS::ListTypeReq;               \
  using ListTypeRes = TYPE_NS::ListTypeRes;               \
  using ListTypeByCategReq = TYPE_NS::ListTypeByCategReq; \
  using ListTypeByCategRes = TYPE_NS::ListTypeByCategRes; \
  using AddTypeReq = TYPE_NS::AddTypeReq;                 \
  using UpdateTypeReq = TYPE_NS::UpdateTypeReq;           \
  using DelTypeReq = TYPE_NS::DelTypeReq;                 \
  using BatchUpdateTypeReq = TYPE_NS::BatchUpdateTypeReq; \
  using ListAlbumReq = ALBUM_NS::ListAlbumReq;            \
  using ListAlbumRes = ALBUM_NS::ListAlbumRes;            \
  using AddAlbumReq = ALBUM_NS::AddAlbumReq;              \
  using UpdateAlbumReq = ALBUM_NS::UpdateAlbumReq;        \
  using DelAlbumReq = ALBUM_NS::DelAlbumReq;              \
  using AlbumMembersReq = ALBUM_NS::AlbumGet##Item##Req;  \
  using AlbumMembersRes = ALBUM_NS::AlbumGet##Item##Res;  \
  using AddMembersReq = ALBUM_NS::AddAlbum##Item##Req;    \
  using DelMembersReq = ALBUM_NS::DelAlbum##Item##Req;    \
  using MemberOrderReq = ALBUM_NS::UpdateAlbum##Item##OrderReq;

// The category messages of one module's category file.
#define LR_CATEG_MESSAGES(NS)                      \
  using ListCategReq = NS::ListCategReq;           \
  using ListCategRes = NS::ListCategRes;           \
  using ListAllCategReq = NS::ListAllCategReq;     \
  using ListAllCategRes = NS::ListAllCategRes;     \
  using AddCategReq = NS::AddCategReq;             \
  using UpdateCategReq = NS::UpdateCategReq;       \
  using DelCategReq = NS::DelCategReq;             \
  using AddSubcategReq = NS::AddSubcategReq;       \
  using UpdateSubcategReq = NS::UpdateSubcategReq; \
  using BatchUpdateCategReq = NS::BatchUpdateCategReq;

namespace lr::biz {

// The repositories the shared operations use, taken once at start-up.
template <class Store>
struct TaxonomyDeps {
  std::shared_ptr<const Store> store;
  std::shared_ptr<const repo::AlbumRepo> album_repo;
  std::shared_ptr<const repo::CategRepo> categ_repo;
  std::shared_ptr<const repo::TypesRepo> type_repo;
  std::shared_ptr<const repo::Transactor> data;  // ExecTx
};

// The whole text as a decimal 64-bit integer, signed or not; empty text is 0; anything else is
// RequestParamErr with bad.
Result<int64_t> MemberIdOf(const std::string& text, const char* bad);

template <class T>
class TaxonomyOps {
 public:
  using Traits = T;

 private:
  using CommonRes = ::api::duvevi_vovi::v1::common::CommonRes;

 public:
  explicit TaxonomyOps(TaxonomyDeps<typename T::Store> deps)
      : store_(std::move(deps.store)),
        album_repo_(std::move(deps.album_repo)),
        categ_repo_(std::move(deps.categ_repo)),
        type_repo_(std::move(deps.type_repo)),
        data_(std::move(deps.data)) {}

  // ---- categories and sub-categories
  Result<typename T::ListCategRes> ListCateg(const Ctx& ctx,
                                             const typename T::ListCategReq& req) const {
    auto read = categ_repo_->GetCategList(ctx, {.categ_id = req.categ_id(),
                                                .site_id = req.site_id(),
                                                .module = T::kModule,
                                                .categ_status = req.categ_status()});
    if (!read.ok()) return read.TakeError();
    std::vector<model::Categ> rows = std::move(*read);
    if (!req.keyword().empty()) rows = NarrowCategs(rows, req.keyword());

    // The item counts of every listed node in one grouped read per level.
    std::vector<int64_t> tops, subs;
    for (const auto& row : rows) (IsTopCateg(row) ? tops : subs).push_back(row.id);
    auto counts = T::CategCounts(*store_, *categ_repo_, ctx, tops, subs);
    if (!counts.ok()) return counts.TakeError();

    typename T::ListCategRes res;
    using Node = std::remove_pointer_t<decltype(res.add_categ())>;
    std::unordered_map<int64_t, Node*> listed;
    for (const auto& row : rows) {
      if (!IsTopCateg(row)) continue;
      Node* c = res.add_categ();
      c->set_id(row.id);
      c->set_name(row.name);
      c->set_order(row.order);
      T::ListedCategExtras(c, row);
      T::set_count(c, CountOf(counts->categ, row.id));
      c->set_status(row.status);
      c->set_level(1);
      listed.emplace(row.id, c);
    }
    for (const auto& row : rows) {
      if (IsTopCateg(row)) continue;
      auto parent = listed.find(row.parent_id);
      if (parent == listed.end()) continue;  // its category is not listed
      auto* s = parent->second->add_subcateg();
      s->set_id(row.id);
      s->set_name(row.name);
      s->set_order(row.order);
      T::set_count(s, CountOf(counts->subcateg, row.id));
      s->set_status(row.status);
      s->set_level(2);
      s->set_categ_id(row.parent_id);
    }
    return res;
  }

  Result<typename T::ListAllCategRes> ListAllCateg(const Ctx& ctx,
                                                   const typename T::ListAllCategReq& req) const {
    auto rows = categ_repo_->GetCategList(ctx, {.site_id = req.site_id(), .module = T::kModule});
    if (!rows.ok()) return rows.TakeError();
    typename T::ListAllCategRes res;
    for (const auto& row : *rows) {
      if (!IsTopCateg(row)) continue;
      auto* c = res.add_categ();
      c->set_id(row.id);
      c->set_name(row.name);
    }
    return res;
  }

  Result<CommonRes> AddCateg(const Ctx& ctx, const typename T::AddCategReq& req) const {
    model::Categ row = Row(0, req.categ_name(), req.categ_order(), req.categ_status());
    row.site_id = req.site_id();
    T::CategExtras(&row, req);
    return Done(ClashAs(categ_repo_->AddCateg(ctx, row), "分类已存在"));
  }

  Result<CommonRes> UpdateCateg(const Ctx& ctx, const typename T::UpdateCategReq& req) const {
    model::Categ row = Row(req.categ_id(), req.categ_name(), req.categ_order(), req.categ_status());
    T::CategExtras(&row, req);
    return Done(ClashAs(categ_repo_->UpdateCateg(ctx, row), "分类已存在"));
  }

  Result<CommonRes> DelCateg(const Ctx& ctx, const typename T::DelCategReq& req) const {
    return Done(data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
      std::vector<int64_t> categs, subcategs;
      for (int64_t id : req.categ_id()) {
        auto top = categ_repo_->IsCateg(tx, id);
        if (!top.ok()) {
          if (repo::IsNotFound(top.error())) continue;
          return top.TakeError();
        }
        (*top ? categs : subcategs).push_back(id);
      }
      // Sub-categories first, so a category sent with all its children can go.
      if (Error e = categ_repo_->DeleteSubCateg(tx, subcategs)) return e;
      if (Error e = categ_repo_->DeleteCateg(tx, categs)) return e;
      return type_repo_->DeleteTypeByCategIds(tx, categs);
    }));
  }

  Result<CommonRes> AddSubcateg(const Ctx& ctx, const typename T::AddSubcategReq& req) const {
    const std::vector<std::string> names = SplitNames(req.subcateg_name());
    if (AnyNameLongerThan(names, kMaxSubcategName)) {
      return xerror::RequestParamErr.ErrWithMsg("单个子类名称不超过30个字");
    }
    // Each piece on its own: those added before a failing one stay.
    for (const auto& name : names) {
      model::Categ row = Row(0, name, req.subcateg_order(), req.subcateg_status());
      row.parent_id = req.categ_id();
      if (Error e = categ_repo_->AddSubCateg(ctx, row)) return ClashAs(std::move(e), "子类已存在");
    }
    return CommonRes();
  }

  Result<CommonRes> UpdateSubcateg(const Ctx& ctx, const typename T::UpdateSubcategReq& req) const {
    const model::Categ row =
        Row(req.subcateg_id(), req.subcateg_name(), req.subcateg_order(), req.subcateg_status());
    return Done(ClashAs(categ_repo_->UpdateSubCateg(ctx, row), "子类已存在"));
  }

  Result<CommonRes> BatchUpdateCateg(const Ctx& ctx,
                                     const typename T::BatchUpdateCategReq& req) const {
    std::vector<int64_t> deleted_categs, deleted_subcategs;
    std::vector<model::Categ> categs, subcategs;
    for (const auto& item : req.categs()) {
      if (item.deleted() == 1) {
        // The items under a deleted category are not read.
        deleted_categs.push_back(item.id());
        continue;
      }
      categs.push_back(Row(item.id(), item.name(), item.order(), item.status()));
      T::BatchCategExtras(&categs.back(), item);
      for (const auto& sub : item.subcateg()) {
        if (sub.deleted() == 1) {
          deleted_subcategs.push_back(sub.id());
        } else {
          subcategs.push_back(Row(sub.id(), sub.name(), sub.order(), sub.status()));
        }
      }
    }
    return Done(data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
      if (!deleted_subcategs.empty()) {
        if (Error e = categ_repo_->DeleteSubCateg(tx, deleted_subcategs)) return e;
      }
      if (!deleted_categs.empty()) {
        if (Error e = categ_repo_->DeleteCateg(tx, deleted_categs)) return e;
      }
      for (const auto& row : subcategs) {
        if (Error e = categ_repo_->UpdateSubCategAll(tx, row)) {
          return ClashAs(std::move(e), T::kSubcategBatchTaken);
        }
      }
      for (const auto& row : categs) {
        if (Error e = categ_repo_->UpdateCategAll(tx, row)) {
          return ClashAs(std::move(e), T::kCategBatchTaken);
        }
      }
      return Error();
    }));
  }

  // ---- types
  // Types grouped by category (ascending id), each with the count of its enabled items.
  Result<typename T::ListTypeRes> ListType(const Ctx& ctx,
                                           const typename T::ListTypeReq& req) const {
    auto types = type_repo_->GetTypeList(ctx, {.categ_id = req.categ_id(),
                                               .keyword = req.keyword(),
                                               .site_id = req.site_id(),
                                               .module = T::kModule});
    if (!types.ok()) return types.TakeError();
    std::vector<int64_t> ids;
    ids.reserve(types->size());
    for (const auto& t : *types) ids.push_back(t.id);
    auto counts = T::TypeCounts(*store_, ctx, ids);
    if (!counts.ok()) return counts.TakeError();

    // One group per category in the list's order, which is ascending category id.
    typename T::ListTypeRes res;
    using Group = std::remove_pointer_t<decltype(res.add_categ())>;
    std::unordered_map<int64_t, Group*> groups;
    for (const auto& t : *types) {
      if (groups.contains(t.categ_id)) continue;
      Group* g = res.add_categ();
      g->set_id(t.categ_id);
      g->set_name(t.categ_name);
      g->set_level(1);
      groups.emplace(t.categ_id, g);
    }
    for (const auto& t : *types) {
      auto* m = groups.at(t.categ_id)->add_type();
      m->set_id(t.id);
      m->set_name(t.name);
      m->set_type_order(t.order);
      auto n = counts->find(t.id);
      T::set_type_count(m, n == counts->end() ? int64_t{0} : n->second);
      m->set_type_status(t.status);
      m->set_level(2);
      m->set_categ_id(t.categ_id);
    }
    return res;
  }

  // The enabled types of one category.
  Result<typename T::ListTypeByCategRes> ListTypeByCateg(
      const Ctx& ctx, const typename T::ListTypeByCategReq& req) const {
    auto types = type_repo_->GetTypeList(ctx, {.categ_id = req.categ_id(),
                                               .module = T::kModule,
                                               .type_status = constant::kStatusEnabled});
    if (!types.ok()) return types.TakeError();
    typename T::ListTypeByCategRes res;
    for (const auto& t : *types) {
      auto* m = res.add_types();
      m->set_type_id(t.id);
      m->set_type_name(t.name);
    }
    return res;
  }

  // One type per comma-separated piece, each added on its own: those added before a failing
  // one stay.
  Result<CommonRes> AddType(const Ctx& ctx, const typename T::AddTypeReq& req) const {
    const std::vector<std::string> names = SplitNames(req.type_name());
    if (AnyNameLongerThan(names, kMaxTypeName)) {
      return xerror::RequestParamErr.ErrWithMsg("单个类型名称不超过30个字");
    }
    for (const auto& name : names) {
      model::Types row;
      row.module = T::kModule;
      row.name = name;
      row.status = req.type_status();
      row.categ_id = req.categ_id();
      row.site_id = req.site_id();
      row.order = req.type_order();
      if (Error e = type_repo_->AddType(ctx, row)) return ClashAs(std::move(e), T::kTypeTaken);
    }
    return CommonRes();
  }

  // Name and status; the position stays.
  Result<CommonRes> UpdateType(const Ctx& ctx, const typename T::UpdateTypeReq& req) const {
    model::Types row;
    row.id = req.type_id();
    row.module = T::kModule;
    row.name = req.type_name();
    row.order = req.type_order();  // never written by the single update
    row.status = req.type_status();
    return Done(ClashAs(type_repo_->UpdateType(ctx, row), T::kTypeTaken));
  }

  Result<CommonRes> DelType(const Ctx& ctx, const typename T::DelTypeReq& req) const {
    Error e = type_repo_->DeleteType(ctx, {req.type_id().begin(), req.type_id().end()});
    if (e && T::kTypeDeleteAs404) return xerror::ResourceNotFound.Error();
    return Done(std::move(e));
  }

  // In one transaction: the marked deletes, then every other item's name, position and status.
  Result<CommonRes> BatchUpdateType(const Ctx& ctx,
                                    const typename T::BatchUpdateTypeReq& req) const {
    std::vector<int64_t> deleted;
    std::vector<model::Types> rows;
    for (const auto& item : req.types()) {
      if (item.deleted() == 1) {
        deleted.push_back(item.type_id());
        continue;
      }
      model::Types row;  // no module: the batch leaves it as stored
      row.id = item.type_id();
      row.name = item.type_name();
      row.order = item.type_order();
      row.status = item.type_status();
      rows.push_back(std::move(row));
    }
    return Done(data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
      // Deletes first: a name they free can be taken in the same batch.
      if (!deleted.empty()) {
        if (Error e = type_repo_->DeleteType(tx, deleted)) {
          return T::kTypeBatchDeleteAs404 ? xerror::ResourceNotFound.Error() : std::move(e);
        }
      }
      for (const auto& row : rows) {
        if (Error e = type_repo_->UpdateTypeAll(tx, row)) {
          return ClashAs(std::move(e), T::kTypeBatchTaken);
        }
      }
      return Error();
    }));
  }

  // ---- albums and their members
  // The site's albums of the module, highest position first, each with its member count and
  // the popularity of its enabled members.
  Result<typename T::ListAlbumRes> ListAlbum(const Ctx& ctx,
                                             const typename T::ListAlbumReq& req) const {
    auto albums = album_repo_->GetAlbumList(ctx, {.album_status = req.album_status(),
                                                  .album_id = req.album_id(),
                                                  .album_keyword = req.album_keyword(),
                                                  .site_id = req.site_id(),
                                                  .module = T::kModule});
    if (!albums.ok()) return albums.TakeError();
    typename T::ListAlbumRes res;
    for (const auto& row : *albums) {
      auto count = album_repo_->GetAlbumResCount(ctx, row.id);
      if (!count.ok()) return count.TakeError();
      auto popularity = album_repo_->GetAlbumPopularity(ctx, row.id);
      if (!popularity.ok()) return popularity.TakeError();
      auto prices = DecodeAlbumPrice(row.price);
      if (!prices.ok()) return prices.TakeError();
      auto* a = res.add_albums();
      a->set_album_id(row.id);
      a->set_album_name(row.name);
      a->set_album_order(row.order);
      T::set_album_count(a, *count);
      a->set_album_popularity(*popularity);
      a->set_created_at(row.created_at);
      a->set_album_status(row.status);
      a->set_album_price_type(row.price_type);
      T::ListedAlbumExtras(a, row);
      *a->mutable_album_price() = std::move(*prices);
    }
    return res;
  }

  // At the end of the site's albums of the module.
  Result<CommonRes> AddAlbum(const Ctx& ctx, const typename T::AddAlbumReq& req) const {
    model::Album row = AlbumRow(req);
    row.site_id = req.site_id();
    return Done(ClashAs(album_repo_->AddAlbum(ctx, row), kAlbumNameTaken));
  }

  // album_order above 0 moves the album and changes nothing else; otherwise an edit.
  Result<CommonRes> UpdateAlbum(const Ctx& ctx, const typename T::UpdateAlbumReq& req) const {
    model::Album row = AlbumRow(req);
    row.id = req.album_id();
    row.order = req.album_order();
    return Done(ClashAs(album_repo_->UpdateAlbum(ctx, row), kAlbumNameTaken));
  }

  Result<CommonRes> DelAlbum(const Ctx& ctx, const typename T::DelAlbumReq& req) const {
    return Done(album_repo_->DeleteAlbum(ctx, Ids(req.album_id())));
  }

  // The album's members, newest link first; the member id is decimal text, empty for all.
  Result<typename T::AlbumMembersRes> AlbumMembers(const Ctx& ctx,
                                                   const typename T::AlbumMembersReq& req) const {
    auto id = MemberIdOf(T::id(req), T::kBadMemberId);
    if (!id.ok()) return id.TakeError();
    auto members = T::Members(*store_, ctx, req.album_id(), *id, req.keyword());
    if (!members.ok()) return members.TakeError();
    typename T::AlbumMembersRes res;
    for (const auto& m : *members) {
      auto* v = T::AddMember(&res);
      T::set_id(v, m.res_id);
      T::set_name(v, m.name);
      T::set_price(v, m.price);
      T::set_price_type(v, m.price_type);
      T::set_popularity(v, m.popularity);
      T::set_order(v, m.res_order);
    }
    return res;
  }

  // Items are read from the content table of the album's own module.
  Result<CommonRes> AlbumAddMembers(const Ctx& ctx, const typename T::AddMembersReq& req) const {
    return Done(
        album_repo_->AlbumAddRes(ctx, {.album_id = req.album_id(), .res_ids = Ids(T::id(req))}));
  }

  Result<CommonRes> AlbumDelMembers(const Ctx& ctx, const typename T::DelMembersReq& req) const {
    return Done(
        album_repo_->AlbumDelRes(ctx, {.album_id = req.album_id(), .res_ids = Ids(T::id(req))}));
  }

  Result<CommonRes> UpdateAlbumMemberOrder(const Ctx& ctx,
                                           const typename T::MemberOrderReq& req) const {
    return Done(album_repo_->UpdateAlbumResOrder(
        ctx, {.album_id = req.album_id(), .res_id = T::id(req), .res_order = T::order(req)}));
  }

  const typename T::Store& store() const { return *store_; }
  const repo::AlbumRepo& album_repo() const { return *album_repo_; }
  const repo::TypesRepo& type_repo() const { return *type_repo_; }

 protected:
  static std::vector<int64_t> Ids(const google::protobuf::RepeatedField<int64_t>& ids) {
    return {ids.begin(), ids.end()};
  }

  const std::shared_ptr<const typename T::Store> store_;
  const std::shared_ptr<const repo::AlbumRepo> album_repo_;
  const std::shared_ptr<const repo::CategRepo> categ_repo_;
  const std::shared_ptr<const repo::TypesRepo> type_repo_;
  const std::shared_ptr<const repo::Transactor> data_;

 private:
  static constexpr std::size_t kMaxTypeName = 30;

  static model::Categ Row(int64_t id, const std::string& name, int64_t order, int32_t status) {
    return CategRow(T::kModule, id, name, order, status);
  }
  static int64_t CountOf(const std::map<int64_t, int64_t>& m, int64_t id) {
    auto it = m.find(id);
    return it == m.end() ? int64_t{0} : it->second;
  }
  static constexpr char kAlbumNameTaken[] = "专辑名称已存在";

  template <class Req>
  static model::Album AlbumRow(const Req& req) {
    model::Album row;
    row.module = T::kModule;
    row.name = req.album_name();
    row.status = req.album_status();
    row.price = EncodeAlbumPrice(req.album_price());
    row.price_type = req.album_price_type();
    T::AlbumExtras(&row, req);
    return row;
  }
};

}  // namespace lr::biz
