// The keyword row repository over the data-layer root.
#pragma once

#include <memory>

#include "internal/data/data.h"
#include "internal/repo/keyword_repo.h"

namespace lr::data {

// One instance is made at start-up and shared by the catalogue, atlases and articles.
std::shared_ptr<repo::KeywordRepo> NewKeywordRepo(std::shared_ptr<const Data> data);

}  // namespace lr::data
