// The chaptered use case's reach into each module's own content table: the atlas and article
// repositories seen as one kind of store.
#pragma once

#include <memory>

#include "internal/biz/chaptered_usecase.h"
#include "internal/repo/article_repo.h"
#include "internal/repo/picture_repo.h"

namespace lr::biz {

std::shared_ptr<const ChapteredItems> NewPictureItems(
    std::shared_ptr<const repo::PictureRepo> pictures);
std::shared_ptr<const ChapteredItems> NewArticleItems(
    std::shared_ptr<const repo::ArticleRepo> articles);

}  // namespace lr::biz
