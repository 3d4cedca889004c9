// What the advertising use case takes and answers: the operator's edits of libraries and
// advertisements, the list filters, and the rows with what the console shows beside them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "internal/model/adv_position.h"
#include "internal/model/advertising.h"
#include "internal/model/advertising_library.h"

namespace lr::biz {

// What the operator edits of a library, on an add and on an update alike.
struct AdvLibraryFields {
  std::string name;
  std::string icon_url;
  int32_t icon_type = 0;
  std::string intro;
  int32_t status = 0;
};

using AddAdvLibraryCmd = AdvLibraryFields;

// Empty or zero fields keep what is stored.
struct UpdateAdvLibraryCmd {
  int64_t id = 0;
  AdvLibraryFields fields;
};

// id is the request's decimal text (empty: no filter); name is contained.
struct ListAdvLibraryCmd {
  std::string id;
  std::string name;
  int32_t status = 0;
  int64_t offset = 0;
  int64_t limit = 0;
};

// A library with its enabled advertisements counted per kind (kinds without one absent).
struct AdvLibraryView {
  model::AdvertisingLibrary library;
  std::map<int32_t, int32_t> enabled_per_kind;
};

struct AdvLibraryPage {
  std::vector<AdvLibraryView> libraries;
  int64_t total = 0;
};

// A position with the kind's picture of it and the kind's bindings there.
struct AdvPositionCount {
  int64_t id = 0;
  std::string name;
  std::string image;
  int32_t count = 0;
};

// What the operator edits of an advertisement, on an add and on an update alike.
struct AdvertisingFields {
  std::string name;
  int32_t img_type = 0;
  std::string img_url;
  std::string word_style;
  std::string jump_addr;
  int32_t show_time = 0;
  std::vector<int64_t> show_position;
  int32_t status = 0;
};

// The library and the kind are chosen once, on the add.
struct AddAdvertisingCmd {
  int64_t library_id = 0;
  int32_t adv_type = 0;
  AdvertisingFields fields;
};

struct UpdateAdvertisingCmd {
  int64_t id = 0;
  AdvertisingFields fields;
};

// id is the request's decimal text (empty: no filter); name is contained.
struct ListAdvertisingCmd {
  int64_t library_id = 0;
  std::string id;
  std::string name;
  int32_t status = 0;
  int32_t adv_type = 0;
  int64_t offset = 0;
  int64_t limit = 0;
};

// An advertisement with its stored positions read, and (in lists) their names.
struct AdvertisingView {
  model::Advertising advertising;
  std::vector<int64_t> positions;
  std::vector<std::string> position_names;
};

struct AdvertisingPage {
  std::vector<AdvertisingView> advertisements;
  int64_t total = 0;
};

}  // namespace lr::biz
