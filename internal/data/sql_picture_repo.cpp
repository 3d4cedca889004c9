/*
 * Supplies the atlas repository by plugging its tables into the shared chapter repository
 * template. PictureModule holds no state: its static functions tell the template which tables,
 * owner column and update columns to use.
 */
#include "internal/data/sql_picture_repo.h"

#include <utility>

#include "internal/data/sql_chaptered_repo.h"

namespace lr::data {
namespace {

// What the atlas module brings to the shared chapter repository: its tables and the columns an
// update writes.
struct PictureModule {
  using Rows = repo::PictureRows;
  // The accessors return references into q, so q must outlive their use.
  static const auto& Table(const query::Query& q) { return q.Picture; }
  static const auto& ChapterTable(const query::Query& q) { return q.PictureChapter; }
  static const auto& ChapterOwner(const query::PictureChapterDesc& ch) { return ch.PictureID; }
  template <class T, class Do>
  static auto WrittenColumns(const T& t, Do rows) {
    // Columns missing from this list keep their stored values on an update, so a new editable
    // column belongs here too.
    return std::move(rows).Select(
        t.Name, t.CategID, t.CategName, t.SubcategID, t.SubcategName, t.PublishStatus, t.Price,
        t.PriceType, t.Author, t.Status, t.Introduction, t.CoverVertical, t.CoverVerticalType,
        t.CoverHorizontal, t.CoverHorizontalType, t.ChapterCount, t.PictureCount, t.Popularity,
        t.FileType, t.Keywords, t.UpdatedAt);
  }
};

}  // namespace

std::shared_ptr<repo::PictureRepo> NewPictureRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<SqlChapteredRepo<PictureModule>>(std::move(data));
}

}  // namespace lr::data
