#include "internal/biz/video_usecase.h"

#include <utility>

namespace lr::biz {

VideoUsecase::VideoUsecase(VideoUsecaseDeps deps)
    : video_repo_(std::move(deps.video_repo)),
      album_repo_(std::move(deps.album_repo)),
      type_repo_(std::move(deps.type_repo)),
      data_(std::move(deps.data)),
      area_repo_(std::move(deps.area_repo)),
      option_repo_(std::move(deps.option_repo)),
      tag_repo_(std::move(deps.tag_repo)),
      extra_repo_(std::move(deps.extra_repo)),
      keyword_repo_(std::move(deps.keyword_repo)),
      person_repo_(std::move(deps.person_repo)),
      role_repo_(std::move(deps.role_repo)),
      system_repo_(std::move(deps.system_repo)),
      douban_(deps.douban),
      person_library_(std::move(deps.person_library)) {}

}  // namespace lr::biz
