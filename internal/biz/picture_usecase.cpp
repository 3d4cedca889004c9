/*
 * Counts and limits the image addresses of atlas chapters, and instantiates the shared use case
 * here, where its implementation header is included.
 */
#include "internal/biz/picture_usecase.h"

#include "internal/biz/chaptered_usecase_impl.h"

namespace lr::biz {

int64_t PictureCountOf(const google::protobuf::RepeatedPtrField<picture_api::Chapter>& chapters) {
  int64_t n = 0;
  for (const auto& c : chapters) {
    if (!c.picture_url().empty())
      n += static_cast<int64_t>(SplitEvery(c.picture_url(), '\n').size());
  }
  return n;
}

Error PictureTraits::CheckChapter(const Chapter& c) {
  constexpr size_t kMaxImagesPerChapter = 100;
  // Exactly 100 addresses pass; the 101st refuses the chapter.
  if (SplitEvery(c.picture_url(), '\n').size() > kMaxImagesPerChapter) {
    return xerror::RequestParamErr.ErrWithMsg("单个章节最多可添加100张图片");
  }
  return Error();
}

template class ChapteredUseCase<PictureTraits>;

}  // namespace lr::biz
