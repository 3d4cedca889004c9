// A resource read with the names of its tags.
#pragma once

#include <string>
#include <utility>

#include "internal/biz/app/views.h"

namespace lr::biz::app {

// The row with its tag names, in the links' order joined by ","; a failed read of either is the
// answer.
template <class Row>
Result<Tagged<Row>> WithTags(const Ctx& ctx, const repo::AppRepo& app, Result<Row> row) {
  if (!row.ok()) return row.TakeError();
  auto links = app.TagRelationList(ctx, row->id);
  if (!links.ok()) return links.TakeError();
  Tagged<Row> tagged{.row = std::move(*row)};
  for (size_t i = 0; i < links->rows.size(); ++i) {
    if (i > 0) tagged.tags.push_back(',');
    tagged.tags += links->rows[i].tag_name;
  }
  return tagged;
}

}  // namespace lr::biz::app
