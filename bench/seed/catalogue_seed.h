// A deterministic catalogue for load runs and plan checks: the same size always writes the
// same rows, with given ids, so runs and tests can name hot ids.
#pragma once

#include <cstdint>

#include "common/base/error.h"
#include "internal/data/data.h"

namespace lr::bench {

struct SeedSize {
  int64_t videos = 1000;  // visible videos of site 1; disabled and deleted ones come on top
  // Everything else scales with the videos, floored so that small seeds still hold every kind.
  static SeedSize Of(int64_t videos) { return SeedSize{videos}; }
};

// Ids a caller can rely on after a seed of the given size.
struct SeedIds {
  int64_t first_video = 1;
  int64_t hot_video = 1;
  int64_t videos_total = 0;  // visible, disabled and deleted
  int64_t first_categ = 1;   // a top category of site 1 that holds videos
  int64_t first_album = 1;
  int64_t first_person = 1;
  int64_t first_picture = 1;
  int64_t pictures = 0;
  int64_t first_article = 1;
  int64_t articles = 0;
};

SeedIds IdsOf(const SeedSize& size);

// Writes the catalogue into a migrated, empty main database.
Error SeedCatalogue(const data::Data& data, const SeedSize& size);

}  // namespace lr::bench
