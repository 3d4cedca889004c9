// The stored addresses a domain replacement counts, lists and rewrites: play sources and covers
// of videos, atlas chapter images, atlas, article and person covers and advertising images.
// Every count and list sees live rows only, on the main handle; the old text is matched with
// LIKE "%old%" as a bound value, so "%" and "_" in it act as wildcards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/model/advertising.h"
#include "internal/model/article.h"
#include "internal/model/person.h"
#include "internal/model/picture.h"
#include "internal/model/picture_chapter.h"
#include "internal/model/video.h"

namespace lr::repo {

// Counts give 0 for a failed read (logged); lists return the failure (logged, except for play
// sources) and fill only the identifier and the columns a rewrite needs.
class DomainReplaceRepo {
 public:
  virtual ~DomainReplaceRepo() = default;

  virtual int32_t CountMoviePlayUrlDomain(const Ctx& ctx, const std::string& before) const = 0;
  virtual Result<std::vector<model::Video>> MoviePlayUrlDomain(const Ctx& ctx,
                                                               const std::string& before) const = 0;
  virtual int32_t CountMovieCoverDomain(const Ctx& ctx, const std::string& before) const = 0;
  virtual Result<std::vector<model::Video>> MovieCoverDomain(const Ctx& ctx,
                                                             const std::string& before) const = 0;
  virtual int32_t CountPictureContentDomain(const Ctx& ctx, const std::string& before) const = 0;
  virtual Result<std::vector<model::PictureChapter>> PictureContentDomain(
      const Ctx& ctx, const std::string& before) const = 0;
  virtual int32_t CountPictureCoverDomain(const Ctx& ctx, const std::string& before) const = 0;
  virtual Result<std::vector<model::Picture>> PictureCoverDomain(
      const Ctx& ctx, const std::string& before) const = 0;
  virtual int32_t CountArticleCoverDomain(const Ctx& ctx, const std::string& before) const = 0;
  virtual Result<std::vector<model::Article>> ArticleCoverDomain(
      const Ctx& ctx, const std::string& before) const = 0;
  virtual int32_t CountPersonCoverDomain(const Ctx& ctx, const std::string& before) const = 0;
  virtual Result<std::vector<model::Person>> PersonCoverDomain(const Ctx& ctx,
                                                               const std::string& before) const = 0;
  // Advertisements whose image is given by its full address (image type 2) only.
  virtual int32_t CountAdvertisingCoverDomain(const Ctx& ctx, const std::string& before) const = 0;
  virtual Result<std::vector<model::Advertising>> AdvertisingCoverDomain(
      const Ctx& ctx, const std::string& before) const = 0;

  // Each writes the rewritten addresses of one row back: one UPDATE on the main handle,
  // committed by itself, of the live row with the row's id, leaving its update time alone.
  // Play sources: play_url. Covers of videos, atlases and articles: cover_vertical and
  // cover_horizontal, both always. Chapter images: url. Person covers: cover_vertical.
  // Advertising images: image. A failure is logged and returned.
  virtual Error ReplaceMoviePlayUrl(const Ctx& ctx, const model::Video& row) const = 0;
  virtual Error ReplaceMovieCover(const Ctx& ctx, const model::Video& row) const = 0;
  virtual Error ReplacePictureContent(const Ctx& ctx, const model::PictureChapter& row) const = 0;
  virtual Error ReplacePictureCover(const Ctx& ctx, const model::Picture& row) const = 0;
  virtual Error ReplaceArticleCover(const Ctx& ctx, const model::Article& row) const = 0;
  virtual Error ReplacePersonCover(const Ctx& ctx, const model::Person& row) const = 0;
  virtual Error ReplaceAdvertisingCover(const Ctx& ctx, const model::Advertising& row) const = 0;
};

}  // namespace lr::repo
