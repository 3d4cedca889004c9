// Every row of a read handed to a RowStream as it is read.
#pragma once

#include <utility>

#include "internal/biz/app/row_stream.h"
#include "internal/biz/app/views.h"

namespace lr::biz::app {

// read(sink) reads the rows into the sink and answers their total. The list returned holds no
// row, only that total.
template <class Row, class Read>
Result<List<Row>> StreamRows(RowStream<Row>& out, const Read& read) {
  if (Error e = out.Open()) return e;
  const repo::app::RowSink<Row> sink = [&out](Row&& row) { return out.Put(std::move(row)); };
  auto total = read(sink);
  if (!total.ok()) return total.TakeError();
  out.Close(*total);
  List<Row> list;
  list.total = *total;
  return list;
}

// A list held whole, handed to out at once; the list returned holds no row, only the total.
template <class Row>
List<Row> HandOver(RowStream<Row>& out, List<Row> list) {
  List<Row> rest;
  rest.total = list.total;
  out.Take(std::move(list));
  return rest;
}

}  // namespace lr::biz::app
