// The type and album operations that the video, atlas and article use cases share. A module's
// traits T bring what differs: the module number, the messages (their fields through
// LR_MODULE_FIELDS), the texts of its refusals, how it counts the items of a type and reads an
// album's members, and what its albums carry beyond the shared columns.
//
// T provides:
//   kModule; the aliases of LR_TAXONOMY_MESSAGES; the accessors of LR_MODULE_FIELDS;
//   Store, the content repository the counts and members come from;
//   kTypeTaken, kTypeBatchTaken (a name clash in the single and the batch type writes);
//   kTypeDeleteAs404, kTypeBatchDeleteAs404 (a failed type delete answers a bare 404);
//   kBadMemberId (the member list's id that is not a decimal number);
//   TypeCounts(store, ctx, type ids) -> Result<map of type id to count>;
//   Members(store, ctx, album id, member id, keyword) -> Result<vector of member results>;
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
#include "internal/biz/common_reply.h"
#include "internal/biz/name_list.h"
#include "internal/constant/types.h"
#include "internal/repo/album_repo.h"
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

namespace lr::biz {

// The repositories the shared operations use, taken once at start-up.
template <class Store>
struct TaxonomyDeps {
  std::shared_ptr<const Store> store;
  std::shared_ptr<const repo::AlbumRepo> album_repo;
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
        type_repo_(std::move(deps.type_repo)),
        data_(std::move(deps.data)) {}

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
  const std::shared_ptr<const repo::TypesRepo> type_repo_;
  const std::shared_ptr<const repo::Transactor> data_;

 private:
  static constexpr std::size_t kMaxTypeName = 30;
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
