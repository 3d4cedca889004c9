// The content kinds told in numbered chapters (atlases, articles): list, detail, add, update and
// delete of the items (their categories, types and albums are the taxonomy use case's). One
// instance per module, made at start-up and shared by that module's services. What differs
// between the modules is data (ChapteredModule) and the module's own content table
// (ChapteredItems); every rule is written once here.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/biz/chapter_rules.h"
#include "internal/biz/chaptered_types.h"
#include "internal/constant/types.h"
#include "internal/repo/album_repo.h"
#include "internal/repo/extra_repo.h"
#include "internal/repo/keyword_repo.h"
#include "internal/repo/system_config_repo.h"
#include "internal/repo/tag_repo.h"
#include "internal/repo/transactor.h"
#include "internal/repo/types_repo.h"

namespace lr::biz {

// A module's numbers and the texts and answers in which the modules differ.
struct ChapteredModule {
  int32_t module = 0;
  int32_t settings_kind = 0;           // the collection settings that hold the duplicate rule
  const char* exists = "";             // a duplicate name
  const char* update_missing = "";     // an album of an update's album links is gone
  const char* existed_log = "";        // "msg" of a failed duplicate test of the add; "" logs none
  bool image_chapters = false;         // chapters of image addresses: at most 100 each, counted
  bool delete_as_request_err = false;  // every failed delete answers the bare request error
  bool list_as_db_err = false;         // a failed list read answers the bare database error
};

inline constexpr ChapteredModule kPictureChaptered{
    .module = constant::kModulePicture,
    .settings_kind = constant::kCollectAtlasConf,
    .exists = "图集已存在",
    .update_missing = "修改图集不存在",
    .existed_log = "",
    .image_chapters = true,
    .delete_as_request_err = false,
    .list_as_db_err = true,
};
inline constexpr ChapteredModule kArticleChaptered{
    .module = constant::kModuleArticle,
    .settings_kind = constant::kCollectArticleConf,
    .exists = "文章已存在",
    .update_missing = "文章不存在",
    .existed_log = "ExistedArticle err",
    .image_chapters = false,
    .delete_as_request_err = true,
    .list_as_db_err = false,
};

// The module's own content table: its rows and their chapters. Failures come back unchanged.
class ChapteredItems {
 public:
  virtual ~ChapteredItems() = default;
  // Category check and name copies, both times stamped, every column with the item's id; an id
  // a stored row already holds is drawn again, and the item receives the id it was stored under.
  virtual Error Add(const Ctx& ctx, ChapteredItem* item) const = 0;
  // Every column but the id, site and creation time of the live row with the item's id.
  virtual Error Update(const Ctx& ctx, const ChapteredItem& item) const = 0;
  // The live rows of the list and what hangs off them; none live fails.
  virtual Error Delete(const Ctx& ctx, const std::vector<int64_t>& ids) const = 0;
  // The live rows of the query's site, category, author and name.
  virtual Result<int64_t> Count(const Ctx& ctx, const ChapteredQuery& query) const = 0;
  virtual Result<ChapteredList> List(const Ctx& ctx, const ChapteredQuery& query) const = 0;
  // Not found (404 with the module's text) when no live row has the id.
  virtual Result<ChapteredDetail> Detail(const Ctx& ctx, int64_t id) const = 0;
  // The complete new chapter list of the item.
  virtual Error EditChapters(const Ctx& ctx, int64_t id,
                             const std::vector<repo::ChapterInput>& chapters) const = 0;
  // The live album links of the items of the list, in one read, oldest first.
  virtual Result<std::vector<model::AlbumCollection>> AlbumLinks(
      const Ctx& ctx, const std::vector<int64_t>& ids) const = 0;
};

struct ChapteredUseCaseDeps {
  std::shared_ptr<const ChapteredItems> items;
  std::shared_ptr<const repo::AlbumRepo> album_repo;
  std::shared_ptr<const repo::TypesRepo> type_repo;
  std::shared_ptr<const repo::TagRepo> tag_repo;
  std::shared_ptr<const repo::ExtraRepo> extra_repo;
  std::shared_ptr<const repo::KeywordRepo> keyword_repo;
  std::shared_ptr<const repo::SystemConfigRepo> system_repo;  // the duplicate rule
  std::shared_ptr<const repo::Transactor> data;               // ExecTx
};

class ChapteredUseCase final {
 public:
  ChapteredUseCase(const ChapteredModule& module, ChapteredUseCaseDeps deps);

  // A page of the site's items, each with its albums (read for the whole page at once).
  Result<ChapteredPage> List(const Ctx& ctx, const ChapteredQuery& query) const;
  // The item with its chapters, albums, types, tags and popularity windows.
  Result<ChapteredView> Detail(const Ctx& ctx, int64_t id) const;
  // In one transaction: the duplicate rule, the row, its links, chapters, keyword rows and
  // popularity record; any failure leaves nothing.
  Error Add(const Ctx& ctx, const ChapteredForm& form) const;
  // In one transaction; empty album, type and tag lists remove those links.
  Error Update(const Ctx& ctx, const ChapteredForm& form) const;
  Error Delete(const Ctx& ctx, const std::vector<int64_t>& ids) const;

 private:
  // Coins, the image limit of a chapter, repeated chapter numbers.
  Error Validate(const ChapteredForm& form) const;
  // The item's row as the form gives it, its counts filled in.
  ChapteredItem RowOf(const ChapteredForm& form) const;
  // True when another item of the site has the name (and the category or author the settings
  // add).
  Result<bool> Existed(const Ctx& ctx, const ChapteredForm& form, const DuplicateCriteria& c) const;
  Result<bool> ExistedUpdate(const Ctx& ctx, const ChapteredForm& form,
                             const DuplicateCriteria& c) const;
  // The links, chapters, keywords and popularity record of one written item.
  Error WriteAround(const Ctx& ctx, const ChapteredForm& form, int64_t id, bool update) const;

  const ChapteredModule module_;
  const ChapteredUseCaseDeps d_;
};

}  // namespace lr::biz
