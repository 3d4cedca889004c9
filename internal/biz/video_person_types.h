// What the person operations take and give besides the repository's own records.
#pragma once

#include <cstdint>
#include <vector>

#include "internal/biz/pop_windows.h"
#include "internal/repo/person_repo.h"
#include "internal/repo/tag_repo.h"

namespace lr::biz {

// A person form as sent: an add carries the site, an update the person's id.
struct PersonForm {
  model::Person person;
  model::Extra extra;  // the compensation flag and the added counts
  float pop_add_star = 0;
  std::vector<repo::ResTag> tags;
};

// One page of persons; video_counts[i] is the number of videos of persons[i].
struct PersonPage {
  repo::PersonList list;
  std::vector<int64_t> video_counts;
};

// The detail view: the person and its record, its tags and its popularity windows.
struct PersonView {
  repo::PersonDetail detail;
  std::vector<model::TagRelation> tags;
  PopWindows pop;
};

// A person category with its persons of the asked site (0 when not counted).
struct CountedPersonCateg {
  model::PersonCateg categ;
  int64_t person_count = 0;
};

}  // namespace lr::biz
