/*
 * Serves picture storage by binding the shared ChapteredRepo template to the picture row types.
 * PictureModule supplies the types, error texts, chapter mapping and written columns at compile
 * time, while pictureRepo adds no state of its own and forwards the interface's methods to
 * inherited ones. Both types sit in an unnamed namespace, so other code gets a repository through
 * NewPictureRepo and works with the interface alone.
 */
#include "internal/data/picture_repo.h"

#include <string>
#include <utility>
#include <vector>

#include "internal/constant/types.h"
#include "internal/data/chaptered_repo.h"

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
    // The chapter's text goes into the row's url. Columns not assigned here keep the row type's
    // own initial values.
    ChapterRow row;
    row.picture_id = owner;
    row.number = c.chapter_no;
    row.name = c.chapter_name;
    row.url = c.text;
    return row;
  }
  template <class T, class Do>
  static auto WrittenColumns(const T& t, Do rows) {
    // The list is explicit: a column left out is not part of the returned selection, so a new
    // field that should be written has to be added here too.
    return std::move(rows).Select(
        t.Name, t.CategID, t.CategName, t.SubcategID, t.SubcategName, t.PublishStatus, t.Price,
        t.PriceType, t.Author, t.Status, t.Introduction, t.CoverVertical, t.CoverVerticalType,
        t.CoverHorizontal, t.CoverHorizontalType, t.ChapterCount, t.PictureCount, t.Popularity,
        t.FileType, t.Keywords, t.UpdatedAt);
  }
};

class pictureRepo final : public ChapteredRepo<PictureModule> {
 public:
  using ChapteredRepo::ChapteredRepo;

  Error AddPicture(const Ctx& ctx, model::Picture* picture) const override {
    return AddRow(ctx, picture);
  }
  Error DeletePicture(const Ctx& ctx, const std::vector<int64_t>& ids) const override {
    return DeleteRows(ctx, ids);
  }
  Error EditChapter(const Ctx& ctx, const repo::EditPictureChapterCmd& cmd) const override {
    // The owner id travels beside the command, so the shared code needs no picture-specific field
    // name to find it.
    return ReplaceChapters(ctx, cmd, cmd.picture_id);
  }
  Result<std::vector<repo::GetAlbumPictureResult>> GetPictureByAlbum(
      const Ctx& ctx, const repo::GetPictureByAlbumCmd& cmd) const override {
    // The result built from AlbumMemberResult must convert to the declared return type, so the two
    // row types have to stay compatible.
    return MembersOf<repo::AlbumMemberResult>(ctx, cmd, cmd.picture_id);
  }
  Result<int64_t> GetPictureCount(const Ctx& ctx,
                                  const repo::GetPictureCountCmd& cmd) const override {
    return CountRows(ctx, cmd);
  }
  Result<repo::PictureDetail> GetPictureDetail(const Ctx& ctx, int64_t id) const override {
    return DetailOf<repo::PictureDetail>(ctx, id);
  }
  Result<repo::PictureList> GetPictureList(const Ctx& ctx,
                                           const repo::GetPictureCmd& cmd) const override {
    return ListRows<repo::PictureList>(ctx, cmd);
  }
  Error UpdatePicture(const Ctx& ctx, model::Picture* picture) const override {
    return UpdateRow(ctx, picture);
  }
};

}  // namespace

std::shared_ptr<repo::PictureRepo> NewPictureRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<pictureRepo>(std::move(data));
}

}  // namespace lr::data
