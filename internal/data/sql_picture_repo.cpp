#include "internal/data/sql_picture_repo.h"

#include <string>
#include <utility>
#include <vector>

#include "internal/constant/types.h"
#include "internal/data/sql_chaptered_repo.h"

namespace lr::data {

namespace {

// What the atlas module brings to the shared chapter repository.
struct PictureModule {
  using Iface = repo::PictureRepo;
  using Row = model::Picture;
  using ChapterRow = model::PictureChapter;
  static constexpr int32_t kModule = constant::kModulePicture;
  static constexpr const char* kNotFound = "图集不存在";
  static constexpr const char* kDeleteGone =
      "delete picture err: pictureId not exist, pictureIds: ";

  LR_CHAPTERED_NAMES(Picture, picture)
  static ChapterRow ChapterRowOf(int64_t owner, const repo::ChapterInput& c) {
    ChapterRow row;
    row.picture_id = owner;
    row.number = c.chapter_no;
    row.name = c.chapter_name;
    row.url = c.text;
    return row;
  }
  template <class T, class Do>
  static auto WrittenColumns(const T& t, Do rows) {
    return std::move(rows).Select(
        t.Name, t.CategID, t.CategName, t.SubcategID, t.SubcategName, t.PublishStatus, t.Price,
        t.PriceType, t.Author, t.Status, t.Introduction, t.CoverVertical, t.CoverVerticalType,
        t.CoverHorizontal, t.CoverHorizontalType, t.ChapterCount, t.PictureCount, t.Popularity,
        t.FileType, t.Keywords, t.UpdatedAt);
  }
};

class SqlPictureRepo final : public SqlChapteredRepo<PictureModule> {
 public:
  using SqlChapteredRepo::SqlChapteredRepo;
  LR_CHAPTERED_REPO_OPERATIONS(Picture, picture)
};

}  // namespace

std::shared_ptr<repo::PictureRepo> NewPictureRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<SqlPictureRepo>(std::move(data));
}

}  // namespace lr::data
