/*
 * Takes a share in the repository that the operations read through.
 */
#include "internal/biz/app/app_usecase.h"

#include <utility>

namespace lr::biz {

AppUseCase::AppUseCase(std::shared_ptr<const repo::AppRepo> app) : app_(std::move(app)) {}

}  // namespace lr::biz
