// The atlas use case: one instance, made at start-up, behind the atlas, atlas album, category
// and type services. The shared chaptered use case with the atlas traits: module 2, chapters of
// image addresses (at most 100 a chapter, counted into the row), a file type, and the atlas
// texts. An add or update writes all its rows in one transaction.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "internal/biz/chaptered_usecase.h"
#include "internal/biz/module_fields.h"
#include "internal/constant/types.h"
#include "internal/repo/picture_repo.h"
#include "lumenreel/v1/content/picture/picture.pb.h"

namespace lr::biz {

namespace common_api = ::api::duvevi_vovi::v1::common;
namespace picture_api = ::api::duvevi_vovi::v1::content::picture;

// Images over all chapters: each non-empty address text counts its "\n"-separated parts.
int64_t PictureCountOf(const google::protobuf::RepeatedPtrField<picture_api::Chapter>& chapters);

struct PictureTraits {
  LR_MODULE_FIELDS(picture)
  LR_CHAPTERED_MESSAGES(picture_api, Picture)
  LR_CHAPTERED_REPO(Picture, picture)

  static constexpr int32_t kModule = constant::kModulePicture;
  static constexpr int32_t kSettingsKind = constant::kCollectAtlasConf;
  static constexpr const char* kExists = "图集已存在";
  static constexpr const char* kUpdateMissing = "修改图集不存在";
  static constexpr const char* kExistedLog = "";

  static repo::ChapterInput ChapterOf(const Chapter& c) {
    return {c.picture_url(), c.chapter_no(), c.chapter_name()};
  }
  static void FillChapter(Chapter* out, const model::PictureChapter& c) {
    out->set_picture_url(c.url);
    out->set_chapter_no(c.number);
    out->set_chapter_name(c.name);
  }
  // "单个章节最多可添加100张图片" past 100 addresses.
  static Error CheckChapter(const Chapter& c);

  template <class Req>
  static void RowExtras(Row* row, const Req& req) {
    row->picture_count = PictureCountOf(req.chapters());
    row->file_type = req.file_type();
  }
  static void ListItemExtras(picture_api::Picture* item, const Row& p) {
    item->set_picture_count(p.picture_count);
  }
  static void DetailExtras(DetailRes* res, const Row& p) { res->set_file_type(p.file_type); }
  static Error DeleteFailure(Error e) { return e; }
  // The list answers a bare database failure, whatever went wrong.
  static Error ListFailure(Error) { return xerror::DbOperationErr.Error(); }
};

using PictureUseCase = ChapteredUseCase<PictureTraits>;
using PictureUseCaseDeps = PictureUseCase::Deps;

}  // namespace lr::biz
