// The template repository over the data-layer root.
#pragma once

#include <memory>

#include "internal/data/data.h"
#include "internal/repo/template_repo.h"

namespace lr::data {

// One instance is made at start-up and shared by everything that reads or writes templates.
std::shared_ptr<repo::TemplateRepo> NewTemplateRepo(std::shared_ptr<const Data> data);

}  // namespace lr::data
