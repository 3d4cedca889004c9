// The newest film of a listed source. Until the seed-site client is part of the engine no seed
// site is asked, and every source shows 0.
#include "internal/biz/collect_usecase.h"

namespace lr::biz {

int64_t CollectUseCase::NewestFilmTime(const Ctx& /*ctx*/, const model::Collect& /*row*/) const {
  return 0;
}

}  // namespace lr::biz
