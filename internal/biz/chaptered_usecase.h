// The use case of the content kinds told in numbered chapters (atlases, articles): list, detail,
// add, update and delete of the items (their categories, types and albums are the taxonomy use
// case's). One instance per
// module, made at start-up and shared by that module's services. A module's traits M bring what
// differs between the kinds; everything else is written once here (chaptered_usecase_impl.h).
//
// M provides: the module number kModule, what LR_MODULE_FIELDS, LR_CHAPTERED_REPO and
//   LR_CHAPTERED_MESSAGES give;
//   kSettingsKind (the collection settings that hold the duplicate rule), kExists (a duplicate),
//   kUpdateMissing (an album of an update's album links is gone), kExistedLog (the "msg" logged
//   when the add's duplicate test fails; empty logs nothing);
//   the chapter mapping ChapterOf, FillChapter and the module's own chapter check CheckChapter;
//   RowExtras, ListItemExtras, DetailExtras (the columns only the module has);
//   DeleteFailure, ListFailure (how a failed delete or list answers).
#pragma once

#include <memory>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/chapter_rules.h"
#include "internal/biz/common_reply.h"
#include "internal/repo/album_repo.h"
#include "internal/repo/categ_repo.h"
#include "internal/repo/extra_repo.h"
#include "internal/repo/keyword_repo.h"
#include "internal/repo/system_config_repo.h"
#include "internal/repo/tag_repo.h"
#include "internal/repo/transactor.h"
#include "internal/repo/types_repo.h"
#include "lumenreel/v1/common/common.pb.h"

// The item messages of one chaptered module: NS its namespace, Item its word (Picture, Article).
#define LR_CHAPTERED_MESSAGES(NS, Item)    \
  using ListReq = NS::Item##ListReq;       \
  using ListRes = NS::Item##ListRes;       \
  using DetailReq = NS::Item##DetailReq;   \
  using DetailRes = NS::Item##DetailRes;   \
  using AddReq = NS::Add##Item##Req;       \
  using UpdateReq = NS::Update##Item##Req; \
  using DelReq = NS::Del##Item##Req;       \
  using AlbumRef = NS::Item##Album;        \
  using Chapter = NS::Chapter;

// The repository calls and records a chaptered module's traits derive from its item word
// (Picture/picture, Article/article): AddPicture, GetPictureList, picture_id, pictures ...
#define LR_CHAPTERED_REPO(Item, item)                                                       \
  using Repo = repo::Item##Repo;                                                            \
  using Store = repo::Item##Repo;                                                           \
  using Row = model::Item;                                                                  \
  using ListCmd = repo::Get##Item##Cmd;                                                     \
  using CountCmd = repo::Get##Item##CountCmd;                                               \
  using ChapterCmd = repo::Edit##Item##ChapterCmd;                                          \
  static Error AddRow(const Repo& r, const Ctx& ctx, Row* row) {                            \
    return r.Add##Item(ctx, row);                                                           \
  }                                                                                         \
  static Error UpdateRow(const Repo& r, const Ctx& ctx, Row* row) {                         \
    return r.Update##Item(ctx, row);                                                        \
  }                                                                                         \
  static Error DeleteRows(const Repo& r, const Ctx& ctx, const std::vector<int64_t>& ids) { \
    return r.Delete##Item(ctx, ids);                                                        \
  }                                                                                         \
  static auto CountRows(const Repo& r, const Ctx& ctx, const CountCmd& cmd) {               \
    return r.Get##Item##Count(ctx, cmd);                                                    \
  }                                                                                         \
  static auto ListRows(const Repo& r, const Ctx& ctx, const ListCmd& cmd) {                 \
    return r.Get##Item##List(ctx, cmd);                                                     \
  }                                                                                         \
  static auto DetailOf(const Repo& r, const Ctx& ctx, int64_t id) {                         \
    return r.Get##Item##Detail(ctx, id);                                                    \
  }                                                                                         \
  static const Row& ItemOf(const repo::Item##Detail& d) {                                   \
    return d.item;                                                                          \
  }                                                                                         \
  static const std::vector<Row>& ItemsOf(const repo::Item##List& l) {                       \
    return l.item##s;                                                                       \
  }                                                                                         \
  static void SetListId(ListCmd* cmd, int64_t id) {                                         \
    cmd->item##_id = id;                                                                    \
  }                                                                                         \
  static void SetListKeyword(ListCmd* cmd, const std::string& k) {                          \
    cmd->item##_keyword = k;                                                                \
  }                                                                                         \
  static void SetChapterOwner(ChapterCmd* cmd, int64_t id) {                                \
    cmd->item##_id = id;                                                                    \
  }                                                                                         \
  static auto* AddListItem(ListRes* res) {                                                  \
    return res->add_##item##s();                                                            \
  }

namespace lr::biz {

template <class Repo>
struct ChapteredDeps {
  std::shared_ptr<const Repo> content_repo;
  std::shared_ptr<const repo::AlbumRepo> album_repo;
  std::shared_ptr<const repo::CategRepo> categ_repo;
  std::shared_ptr<const repo::TypesRepo> type_repo;
  std::shared_ptr<const repo::TagRepo> tag_repo;
  std::shared_ptr<const repo::ExtraRepo> extra_repo;
  std::shared_ptr<const repo::KeywordRepo> keyword_repo;
  std::shared_ptr<const repo::SystemConfigRepo> system_repo;
  std::shared_ptr<const repo::Transactor> data;  // ExecTx
};

template <class M>
class ChapteredUseCase final {
  using CommonRes = ::api::duvevi_vovi::v1::common::CommonRes;

 public:
  using Traits = M;
  using Deps = ChapteredDeps<typename M::Repo>;
  explicit ChapteredUseCase(Deps deps);

  // A page of the site's items, each with its albums (read for the whole page at once).
  Result<typename M::ListRes> List(const Ctx& ctx, const typename M::ListReq& req) const;
  Result<typename M::DetailRes> Detail(const Ctx& ctx, const typename M::DetailReq& req) const;
  // In one transaction: the duplicate rule, the row, its links, chapters, keyword rows and
  // popularity record; any failure leaves nothing.
  Result<CommonRes> Add(const Ctx& ctx, const typename M::AddReq& req) const;
  // In one transaction; empty album, type and tag lists remove those links.
  Result<CommonRes> Update(const Ctx& ctx, const typename M::UpdateReq& req) const;
  Result<CommonRes> Del(const Ctx& ctx, const typename M::DelReq& req) const;
  // The content repository (the atlas delete route calls it directly).
  const typename M::Repo& store() const { return *store_; }
  // The albums that hold the item.
  Result<std::vector<typename M::AlbumRef>> GetResAlbum(const Ctx& ctx, int64_t id) const;

  // The request checks the field rules cannot say: coins, the module's chapter check, repeated
  // chapter numbers.
  template <class Req>
  static Error ValidateRequest(const Req& req);

 private:
  // True when another item of the site has the name (and the category or author the settings
  // add).
  Result<bool> Existed(const Ctx& ctx, const typename M::AddReq& req,
                       const DuplicateCriteria& c) const;
  Result<bool> ExistedUpdate(const Ctx& ctx, const typename M::UpdateReq& req,
                             const DuplicateCriteria& c) const;
  // The links, chapters, keywords and popularity record of one written item.
  template <class Req>
  Error WriteAround(const Ctx& ctx, const Req& req, int64_t id, bool update) const;

  const std::shared_ptr<const typename M::Repo> store_;
  const std::shared_ptr<const repo::AlbumRepo> album_repo_;
  const std::shared_ptr<const repo::TypesRepo> type_repo_;
  const std::shared_ptr<const repo::Transactor> data_;
  const std::shared_ptr<const repo::TagRepo> tag_repo_;
  const std::shared_ptr<const repo::ExtraRepo> extra_repo_;
  const std::shared_ptr<const repo::KeywordRepo> keyword_repo_;
  const std::shared_ptr<const repo::SystemConfigRepo> system_repo_;
};

}  // namespace lr::biz
