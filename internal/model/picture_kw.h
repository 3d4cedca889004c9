// The keyword row of each atlas: its document is f_name of t_picture.
#pragma once

#include "internal/model/keyword_row.h"

namespace lr::model {

LR_MODEL_TABLE(PictureKw, "t_picture_kw", "", LR_KEYWORD_ROW_COLUMNS);

}  // namespace lr::model
