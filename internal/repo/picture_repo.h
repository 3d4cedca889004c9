// The atlas repository: the atlas rows (t_picture) and their chapters (t_picture_chapter, the
// image addresses in f_url), built as every chaptered module's repository is.
#pragma once

#include <cstdint>

#include "internal/constant/types.h"
#include "internal/model/picture.h"
#include "internal/model/picture_chapter.h"
#include "internal/repo/chaptered_repo.h"

namespace lr::repo {

struct PictureRows {
  using Item = model::Picture;
  using Chapter = model::PictureChapter;
  static constexpr auto kChapterOwner = &Chapter::picture_id;
  static constexpr auto kChapterText = &Chapter::url;
  static constexpr int32_t kModule = constant::kModulePicture;
  static constexpr const char* kNotFound = "图集不存在";
  static constexpr const char* kDeleteGone =
      "delete picture err: pictureId not exist, pictureIds: ";
};

using PictureRepo = ChapteredRepo<PictureRows>;

}  // namespace lr::repo
