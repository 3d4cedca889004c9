// The content reads of each module's taxonomy: the counts of its category and type lists and
// its album members.
#pragma once

#include <memory>

#include "internal/biz/taxonomy_usecase.h"
#include "internal/repo/article_repo.h"
#include "internal/repo/categ_repo.h"
#include "internal/repo/picture_repo.h"
#include "internal/repo/video_repo.h"

namespace lr::biz {

// Videos are counted one category and one type at a time.
std::shared_ptr<const TaxonomyContent> NewVideoTaxonomyContent(
    std::shared_ptr<const repo::VideoRepo> videos, std::shared_ptr<const repo::CategRepo> categs);
// Atlases and articles are counted in one grouped read per list.
std::shared_ptr<const TaxonomyContent> NewPictureTaxonomyContent(
    std::shared_ptr<const repo::PictureRepo> pictures);
std::shared_ptr<const TaxonomyContent> NewArticleTaxonomyContent(
    std::shared_ptr<const repo::ArticleRepo> articles);

}  // namespace lr::biz
