// The atlas use case: one instance, made at start-up, behind the atlas, atlas album, category
// and type services. Its operations take the request messages and answer the reply messages;
// every row they hand to a shared repository carries module 2. An add or update writes all its
// rows in one transaction.
#pragma once

#include <memory>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/chapter_rules.h"
#include "internal/repo/album_repo.h"
#include "internal/repo/categ_repo.h"
#include "internal/repo/extra_repo.h"
#include "internal/repo/keyword_repo.h"
#include "internal/repo/picture_repo.h"
#include "internal/repo/system_config_repo.h"
#include "internal/repo/tag_repo.h"
#include "internal/repo/transactor.h"
#include "internal/repo/types_repo.h"
#include "lumenreel/v1/common/common.pb.h"
#include "lumenreel/v1/content/picture/album.pb.h"
#include "lumenreel/v1/content/picture/categ.pb.h"
#include "lumenreel/v1/content/picture/picture.pb.h"
#include "lumenreel/v1/content/picture/type.pb.h"

namespace lr::biz {

namespace common_api = ::api::duvevi_vovi::v1::common;
namespace picture_api = ::api::duvevi_vovi::v1::content::picture;
namespace picture_album_api = ::api::duvevi_vovi::v1::content::picture::album;
namespace picture_categ_api = ::api::duvevi_vovi::v1::content::picture::categ;
namespace picture_type_api = ::api::duvevi_vovi::v1::content::picture::type;

struct PictureUsecaseDeps {
  std::shared_ptr<const repo::PictureRepo> picture_repo;
  std::shared_ptr<const repo::AlbumRepo> album_repo;
  std::shared_ptr<const repo::CategRepo> categ_repo;
  std::shared_ptr<const repo::TypesRepo> type_repo;
  std::shared_ptr<const repo::TagRepo> tag_repo;
  std::shared_ptr<const repo::ExtraRepo> extra_repo;
  std::shared_ptr<const repo::KeywordRepo> keyword_repo;
  std::shared_ptr<const repo::SystemConfigRepo> system_repo;
  std::shared_ptr<const repo::Transactor> data;  // ExecTx
};

// The atlas module as the shared chapter rules see it.
const ContentModule& PictureModule();

class PictureUsecase final {
 public:
  explicit PictureUsecase(PictureUsecaseDeps deps);

  // A page of the site's atlases, each with its albums (read for the whole page at once).
  Result<picture_api::PictureListRes> PictureList(const Ctx& ctx,
                                                  const picture_api::PictureListReq& req) const;
  Result<picture_api::PictureDetailRes> PictureDetail(
      const Ctx& ctx, const picture_api::PictureDetailReq& req) const;
  Result<common_api::CommonRes> AddPicture(const Ctx& ctx,
                                           const picture_api::AddPictureReq& req) const;
  Result<common_api::CommonRes> UpdatePicture(const Ctx& ctx,
                                              const picture_api::UpdatePictureReq& req) const;
  Result<common_api::CommonRes> DelPicture(const Ctx& ctx,
                                           const picture_api::DelPictureReq& req) const;
  // The albums that hold the atlas.
  Result<std::vector<picture_api::PictureAlbum>> GetResAlbum(const Ctx& ctx, int64_t id) const;

  // ---- categories and sub-categories (picture_categ_usecase.cpp)
  // The tree with atlas counts; keyword keeps the rows whose name holds it, each matching
  // sub-category with its category.
  Result<picture_categ_api::ListCategRes> ListCateg(
      const Ctx& ctx, const picture_categ_api::ListCategReq& req) const;
  // Every top-level category of the site, whatever its status.
  Result<picture_categ_api::ListAllCategRes> ListAllCateg(
      const Ctx& ctx, const picture_categ_api::ListAllCategReq& req) const;
  Result<common_api::CommonRes> AddCateg(const Ctx& ctx,
                                         const picture_categ_api::AddCategReq& req) const;
  Result<common_api::CommonRes> UpdateCateg(const Ctx& ctx,
                                            const picture_categ_api::UpdateCategReq& req) const;
  // In one transaction: the sub-categories of the list, then its categories with their types.
  // Ids that name no live row are skipped.
  Result<common_api::CommonRes> DelCateg(const Ctx& ctx,
                                         const picture_categ_api::DelCategReq& req) const;
  // One sub-category per comma-separated piece, each added on its own.
  Result<common_api::CommonRes> AddSubcateg(const Ctx& ctx,
                                            const picture_categ_api::AddSubcategReq& req) const;
  Result<common_api::CommonRes> UpdateSubcateg(
      const Ctx& ctx, const picture_categ_api::UpdateSubcategReq& req) const;
  // In one transaction: the marked deletes, then the sub-category and category updates.
  Result<common_api::CommonRes> BatchUpdateCateg(
      const Ctx& ctx, const picture_categ_api::BatchUpdateCategReq& req) const;

  // ---- types (picture_type_usecase.cpp)
  // Types grouped by category (ascending id), each with the count of its enabled atlases.
  Result<picture_type_api::ListTypeRes> ListType(const Ctx& ctx,
                                                 const picture_type_api::ListTypeReq& req) const;
  // The enabled types of one category, of any site.
  Result<picture_type_api::ListTypeByCategRes> ListTypeByCateg(
      const Ctx& ctx, const picture_type_api::ListTypeByCategReq& req) const;
  // One type per comma-separated piece, each added on its own.
  Result<common_api::CommonRes> AddType(const Ctx& ctx,
                                        const picture_type_api::AddTypeReq& req) const;
  // Name and status; the position stays.
  Result<common_api::CommonRes> UpdateType(const Ctx& ctx,
                                           const picture_type_api::UpdateTypeReq& req) const;
  // Any failure answers 404.
  Result<common_api::CommonRes> DelType(const Ctx& ctx,
                                        const picture_type_api::DelTypeReq& req) const;
  // In one transaction: the marked deletes, then every other item's name, position and status.
  Result<common_api::CommonRes> BatchUpdateType(
      const Ctx& ctx, const picture_type_api::BatchUpdateTypeReq& req) const;

  // ---- albums and their members (picture_album_usecase.cpp)
  // The site's atlas albums, highest position first, each with its member count and the
  // popularity of its enabled members.
  Result<picture_album_api::ListAlbumRes> ListAlbum(
      const Ctx& ctx, const picture_album_api::ListAlbumReq& req) const;
  // At the end of the site's atlas albums.
  Result<common_api::CommonRes> AddAlbum(const Ctx& ctx,
                                         const picture_album_api::AddAlbumReq& req) const;
  // album_order above 0 moves the album and changes nothing else; otherwise an edit.
  Result<common_api::CommonRes> UpdateAlbum(const Ctx& ctx,
                                            const picture_album_api::UpdateAlbumReq& req) const;
  Result<common_api::CommonRes> DelAlbum(const Ctx& ctx,
                                         const picture_album_api::DelAlbumReq& req) const;
  // The album's members, newest link first; picture_id is decimal text, empty for all.
  Result<picture_album_api::AlbumGetPictureRes> AlbumGetPicture(
      const Ctx& ctx, const picture_album_api::AlbumGetPictureReq& req) const;
  Result<common_api::CommonRes> AlbumAddPicture(
      const Ctx& ctx, const picture_album_api::AddAlbumPictureReq& req) const;
  Result<common_api::CommonRes> AlbumDelPicture(
      const Ctx& ctx, const picture_album_api::DelAlbumPictureReq& req) const;
  Result<common_api::CommonRes> UpdateAlbumPictureOrder(
      const Ctx& ctx, const picture_album_api::UpdateAlbumPictureOrderReq& req) const;

  const repo::PictureRepo& picture_repo() const { return *picture_repo_; }
  const repo::AlbumRepo& album_repo() const { return *album_repo_; }

 private:
  // True when another atlas of the site has the name (and the category or author the
  // settings add).
  Result<bool> ExistedPicture(const Ctx& ctx, const picture_api::AddPictureReq& req,
                              const DuplicateCriteria& c) const;
  Result<bool> ExistedUpdatePicture(const Ctx& ctx, const picture_api::UpdatePictureReq& req,
                                    const DuplicateCriteria& c) const;
  // The links, chapters, keywords and popularity record of one written atlas.
  template <class Req>
  Error WriteAround(const Ctx& ctx, const Req& req, int64_t id, bool update) const;

  std::shared_ptr<const repo::PictureRepo> picture_repo_;
  std::shared_ptr<const repo::AlbumRepo> album_repo_;
  std::shared_ptr<const repo::CategRepo> categ_repo_;
  std::shared_ptr<const repo::TypesRepo> type_repo_;
  std::shared_ptr<const repo::TagRepo> tag_repo_;
  std::shared_ptr<const repo::ExtraRepo> extra_repo_;
  std::shared_ptr<const repo::KeywordRepo> keyword_repo_;
  std::shared_ptr<const repo::SystemConfigRepo> system_repo_;
  std::shared_ptr<const repo::Transactor> data_;
};

// The request checks the field rules cannot say: coins, addresses per chapter, repeated numbers.
template <class Req>
Error ValidatePictureRequest(const Req& req);
// Images over all chapters: each non-empty address text counts its "\n"-separated parts.
int64_t PictureCountOf(const google::protobuf::RepeatedPtrField<picture_api::Chapter>& chapters);

}  // namespace lr::biz
