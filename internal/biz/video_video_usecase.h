// The video use case: list, detail, add and update of the catalogue's videos. Every album, type
// and tag link, keyword row and popularity record of a video carries module 1.
#pragma once

#include <cstdint>
#include <memory>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/biz/video_video_types.h"
#include "internal/repo/album_repo.h"
#include "internal/repo/extra_repo.h"
#include "internal/repo/keyword_repo.h"
#include "internal/repo/person_repo.h"
#include "internal/repo/system_config_repo.h"
#include "internal/repo/tag_repo.h"
#include "internal/repo/transactor.h"
#include "internal/repo/types_repo.h"
#include "internal/repo/video_repo.h"

namespace lr::biz {

struct VideoVideoUseCaseDeps {
  std::shared_ptr<const repo::VideoRepo> video_repo;
  std::shared_ptr<const repo::AlbumRepo> album_repo;
  std::shared_ptr<const repo::TypesRepo> type_repo;
  std::shared_ptr<const repo::TagRepo> tag_repo;
  std::shared_ptr<const repo::ExtraRepo> extra_repo;
  std::shared_ptr<const repo::KeywordRepo> keyword_repo;
  std::shared_ptr<const repo::PersonRepo> person_repo;
  std::shared_ptr<const repo::SystemConfigRepo> system_repo;  // the duplicate rule; may be null
  std::shared_ptr<const repo::Transactor> data;
};

class VideoVideoUseCase final {
 public:
  explicit VideoVideoUseCase(VideoVideoUseCaseDeps deps);

  // One page of the site's videos, each with its album links.
  Result<VideoPage> VideoList(const Ctx& ctx, const repo::GetVideoCmd& cmd) const;
  // The video with its persons, albums, types, tags and popularity windows.
  Result<VideoView> VideoDetail(const Ctx& ctx, int64_t video_id) const;
  // In one transaction: the duplicate rule, scores, the row, its links, keyword rows, star and
  // popularity record; any failure leaves nothing.
  Error AddVideo(const Ctx& ctx, const VideoForm& form) const;
  // In one transaction; empty album, type and tag lists remove those links.
  Error UpdateVideo(const Ctx& ctx, const VideoForm& form) const;
  // The shared video repository (the delete route calls it directly).
  const repo::VideoRepo& VideoStore() const { return *d_.video_repo; }

 private:
  const VideoVideoUseCaseDeps d_;
};

}  // namespace lr::biz
