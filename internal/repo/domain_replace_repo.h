// The stored addresses a domain replacement counts, lists and rewrites: play sources and covers
// of videos, atlas chapter images, atlas, article and person covers and advertising images.
// Every count and list sees live rows only, on the main handle; the old text is matched with
// LIKE "%old%" as a bound value, so "%" and "_" in it act as wildcards.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/data/gen/model/advertising.h"
#include "internal/data/gen/model/article.h"
#include "internal/data/gen/model/person.h"
#include "internal/data/gen/model/picture.h"
#include "internal/data/gen/model/picture_chapter.h"
#include "internal/data/gen/model/video.h"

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

  // One UPDATE on the main handle, committed by itself: each column of the map gets its text in
  // the row of table with f_id = id; the update time is left alone. Only the six tables above
  // are accepted.
  virtual Error ReplaceTableImageDomain(
      const std::string& table, int64_t id,
      const std::map<std::string, std::string>& columns) const = 0;
};

}  // namespace lr::repo
