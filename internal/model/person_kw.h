// The keyword row of each person: its document is f_name, f_name_eng and f_name_alias of t_person.
#pragma once

#include "internal/model/keyword_row.h"

namespace lr::model {

LR_MODEL_TABLE(PersonKw, "t_person_kw", "", LR_KEYWORD_ROW_COLUMNS);

}  // namespace lr::model
