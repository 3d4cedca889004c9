// The popularity record as the contract flattens it: fields named "<module>_pop_<name>"
// ("video_pop_add_total", "person_pop_star"), or "pop_<name>" in the front end's record. One
// table by name serves every module: a message carries the names its module keeps, and the
// mapping passes over the others.
#pragma once

#include <cstdint>
#include <string_view>

#include <google/protobuf/message.h>

#include "internal/biz/pop_windows.h"
#include "internal/model/extra.h"

namespace lr::service {

// A count by its name after "pop_"; "add_<name>" names the operator's addition to it. Day, week
// and month are summed from the day rows, so the record keeps only their additions.
struct PopCount {
  std::string_view name;
  int64_t model::Extra::*add;
  int64_t model::Extra::*kept;       // nullptr for a period
  int64_t biz::PopWindows::*period;  // nullptr for a kept count
};

inline constexpr PopCount kPopCounts[] = {
    {"total", &model::Extra::pop_add_total, &model::Extra::pop_total, nullptr},
    {"day", &model::Extra::pop_add_day, nullptr, &biz::PopWindows::day},
    {"week", &model::Extra::pop_add_week, nullptr, &biz::PopWindows::week},
    {"month", &model::Extra::pop_add_month, nullptr, &biz::PopWindows::month},
    {"people_count", &model::Extra::pop_add_people_count, &model::Extra::pop_people_count, nullptr},
    {"view", &model::Extra::pop_add_view, &model::Extra::pop_view, nullptr},
    {"like", &model::Extra::pop_add_like, &model::Extra::pop_like, nullptr},
    {"dislike", &model::Extra::pop_add_dislike, &model::Extra::pop_dislike, nullptr},
    {"collection", &model::Extra::pop_add_collection, &model::Extra::pop_collection, nullptr},
    {"share_count", &model::Extra::pop_add_share_count, &model::Extra::pop_share_count, nullptr},
};

// Sets the integer field "<module>_pop_<name>" ("pop_<name>" for an empty module) where the
// message has one; false where it has not.
bool SetPopInteger(google::protobuf::Message* msg, std::string_view module, std::string_view name,
                   int64_t value);

// The operator's share of a form: the compensation switch and the added counts into extra, the
// added stars and score as sent (add_score may be null: only videos carry a score).
void ReadPopForm(const google::protobuf::Message& req, std::string_view module, model::Extra* extra,
                 float* add_star, float* add_score = nullptr);

// The whole record into a detail reply: the switch, the additions, the counts with the period
// sums, and stars and score shown from their stored tenths.
void WritePopDetail(const model::Extra& x, const biz::PopWindows& periods, std::string_view module,
                    google::protobuf::Message* res);

}  // namespace lr::service
