// The categories, types and albums of one content module (videos, atlases or articles): one
// instance per module, made at start-up and shared by that module's category, type and album
// services. What differs between the modules is data (TaxonomyModule) and the reads of the
// module's own content (TaxonomyContent); every rule is written once here.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/biz/taxonomy_types.h"
#include "internal/constant/types.h"
#include "internal/repo/album_member.h"
#include "internal/repo/album_repo.h"
#include "internal/repo/categ_repo.h"
#include "internal/repo/chaptered_store.h"
#include "internal/repo/transactor.h"
#include "internal/repo/types_repo.h"

namespace lr::biz {

// A module's number and the texts and answers in which the modules differ.
struct TaxonomyModule {
  int32_t module = 0;
  const char* categ_batch_taken = "";     // a name clash of a category in the batch
  const char* subcateg_batch_taken = "";  // a name clash of a sub-category in the batch
  const char* type_taken = "";            // a name clash of the single type add or update
  const char* type_batch_taken = "";      // a name clash in the type batch
  bool type_delete_as_404 = false;        // a failed type delete answers a bare 404
  const char* bad_member_id = "";         // a member id that is no decimal number
};

inline constexpr TaxonomyModule kVideoTaxonomy{
    .module = constant::kModuleVideo,
    .categ_batch_taken = "分类名称重复",
    .subcateg_batch_taken = "子类名称重复",
    .type_taken = "类型已存在",
    .type_batch_taken = "类型名称重复",
    .type_delete_as_404 = false,
    .bad_member_id = "无效的影片ID",
};
inline constexpr TaxonomyModule kPictureTaxonomy{
    .module = constant::kModulePicture,
    .categ_batch_taken = "分类名重复",
    .subcateg_batch_taken = "子类名重复",
    .type_taken = "类型名称已经存在",
    .type_batch_taken = "类型名重复",
    .type_delete_as_404 = true,
    .bad_member_id = "无效的图集ID",
};
inline constexpr TaxonomyModule kArticleTaxonomy{
    .module = constant::kModuleArticle,
    .categ_batch_taken = "分类名重复",
    .subcateg_batch_taken = "子类名重复",
    .type_taken = "类型已存在",
    .type_batch_taken = "类型名重复",
    .type_delete_as_404 = false,
    .bad_member_id = "无效的文章ID",
};

// What the taxonomy reads from the module's own content. Failures come back unchanged.
class TaxonomyContent {
 public:
  virtual ~TaxonomyContent() = default;
  // The items filed under each category and sub-category, whatever their status; nodes
  // without items may be absent.
  virtual Result<repo::CategCounts> CategCounts(const Ctx& ctx, const std::vector<int64_t>& categs,
                                                const std::vector<int64_t>& subcategs) const = 0;
  // The enabled items linked to each type; types without such items may be absent.
  virtual Result<std::map<int64_t, int64_t>> TypeCounts(
      const Ctx& ctx, const std::vector<int64_t>& type_ids) const = 0;
  // The album's members, newest link first; member id 0 lists all, a keyword keeps the members
  // with a keyword row of exactly that text.
  virtual Result<std::vector<repo::AlbumMemberResult>> Members(
      const Ctx& ctx, int64_t album_id, int64_t member_id, const std::string& keyword) const = 0;
};

struct TaxonomyUseCaseDeps {
  std::shared_ptr<const TaxonomyContent> content;
  std::shared_ptr<const repo::AlbumRepo> album_repo;
  std::shared_ptr<const repo::CategRepo> categ_repo;
  std::shared_ptr<const repo::TypesRepo> type_repo;
  std::shared_ptr<const repo::Transactor> data;  // ExecTx
};

class TaxonomyUseCase final {
 public:
  TaxonomyUseCase(const TaxonomyModule& module, TaxonomyUseCaseDeps deps);

  // ---- categories and sub-categories
  // The tree of the site's categories of the module, each node with its item count (one
  // grouped read per level); a sub-category whose category is not listed is left out.
  Result<std::vector<CategNode>> ListCateg(const Ctx& ctx, const CategQuery& query) const;
  // The site's top-level categories of the module.
  Result<std::vector<model::Categ>> ListAllCateg(const Ctx& ctx, int64_t site_id) const;
  Error AddCateg(const Ctx& ctx, const CategEdit& edit) const;
  Error UpdateCateg(const Ctx& ctx, const CategEdit& edit) const;
  // In one transaction: the sub-categories of the list first, so a category sent with all
  // its children can go; then the categories and their types. Unknown ids are skipped.
  Error DelCateg(const Ctx& ctx, const std::vector<int64_t>& ids) const;
  // Each piece on its own: those added before a failing one stay.
  Error AddSubcateg(const Ctx& ctx, const SubcategEdit& edit) const;
  Error UpdateSubcateg(const Ctx& ctx, const SubcategEdit& edit) const;
  // In one transaction: the marked deletes, then every sub-category, then every category.
  Error BatchUpdateCateg(const Ctx& ctx, const std::vector<CategBatchItem>& items) const;

  // ---- types
  // Types grouped by category (ascending id), each with the count of its enabled items.
  Result<std::vector<TypeGroup>> ListType(const Ctx& ctx, repo::GetTypeCmd query) const;
  // The enabled types of one category.
  Result<std::vector<model::Types>> ListTypeByCateg(const Ctx& ctx, int64_t categ_id) const;
  // One type per comma-separated piece, each added on its own: those added before a failing
  // one stay.
  Error AddType(const Ctx& ctx, const TypeEdit& edit) const;
  // Name and status; the position stays.
  Error UpdateType(const Ctx& ctx, const TypeEdit& edit) const;
  Error DelType(const Ctx& ctx, const std::vector<int64_t>& ids) const;
  // In one transaction: the marked deletes, then every other item's name, position and status.
  Error BatchUpdateType(const Ctx& ctx, const std::vector<TypeBatchItem>& items) const;

  // ---- albums and their members
  // The site's albums of the module, highest position first, each with its member count and
  // the popularity of its enabled members.
  Result<std::vector<ListedAlbum>> ListAlbum(const Ctx& ctx, repo::GetAlbumCmd query) const;
  // At the end of the site's albums of the module.
  Error AddAlbum(const Ctx& ctx, const AlbumEdit& edit) const;
  // Order above 0 moves the album and changes nothing else; otherwise an edit.
  Error UpdateAlbum(const Ctx& ctx, const AlbumEdit& edit) const;
  Error DelAlbum(const Ctx& ctx, const std::vector<int64_t>& ids) const;
  // The album's members, newest link first.
  Result<std::vector<repo::AlbumMemberResult>> AlbumMembers(const Ctx& ctx,
                                                            const AlbumMembersQuery& query) const;
  // Items are read from the content table of the album's own module.
  Error AlbumAddMembers(const Ctx& ctx, const repo::AlbumResCmd& cmd) const;
  Error AlbumDelMembers(const Ctx& ctx, const repo::AlbumResCmd& cmd) const;
  Error UpdateAlbumMemberOrder(const Ctx& ctx, const repo::UpdateAlbumResOrderCmd& cmd) const;

 private:
  model::Categ Row(int64_t id, const std::string& name, int64_t order, int32_t status) const;
  model::Album AlbumRow(const AlbumEdit& edit) const;

  const TaxonomyModule module_;
  const std::shared_ptr<const TaxonomyContent> content_;
  const std::shared_ptr<const repo::AlbumRepo> album_repo_;
  const std::shared_ptr<const repo::CategRepo> categ_repo_;
  const std::shared_ptr<const repo::TypesRepo> type_repo_;
  const std::shared_ptr<const repo::Transactor> data_;
};

// The whole text as a decimal 64-bit integer, signed or not; empty text is 0; anything else is
// RequestParamErr with bad.
Result<int64_t> MemberIdOf(const std::string& text, const char* bad);

}  // namespace lr::biz
