/*
 * Instantiates the shared chaptered use case for the article traits.
 */
#include "internal/biz/article_usecase.h"

#include "internal/biz/chaptered_usecase_impl.h"

namespace lr::biz {

template class ChapteredUseCase<ArticleTraits>;

}  // namespace lr::biz
