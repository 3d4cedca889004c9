// The keyword row of each article: its document is f_name of t_article.
#pragma once

#include "internal/model/keyword_row.h"

namespace lr::model {

LR_MODEL_TABLE(ArticleKw, "t_article_kw", "", LR_KEYWORD_ROW_COLUMNS);

}  // namespace lr::model
