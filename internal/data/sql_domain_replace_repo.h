// The domain-replacement repository over the data-layer root.
#pragma once

#include <memory>

#include "internal/data/data.h"
#include "internal/repo/domain_replace_repo.h"

namespace lr::data {

std::shared_ptr<repo::DomainReplaceRepo> NewDomainReplaceRepo(std::shared_ptr<const Data> data);

}  // namespace lr::data
