// The keyword row of each video: its document is f_name, f_actors and f_directors of t_video.
#pragma once

#include "internal/model/keyword_row.h"

namespace lr::model {

LR_MODEL_TABLE(VideoKw, "t_video_kw", "", LR_KEYWORD_ROW_COLUMNS);

}  // namespace lr::model
