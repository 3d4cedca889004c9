// A reply list written out entry by entry as its rows are read: one message, reused for every
// row, goes to the reply stream.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "common/base/reply_stream.h"
#include "internal/biz/app/row_stream.h"
#include "internal/service/app/convert.h"

namespace lr::service {

template <class Row, class ListMsg>
class StreamedList final : public biz::app::RowStream<Row> {
 public:
  // list, a message inside reply or reply itself, keeps no entry and gets the total.
  StreamedList(ReplyStream& out, const google::protobuf::Message& reply, ListMsg* list)
      : out_(out), reply_(reply), list_(list) {}

  Error Open() override { return out_.BeginList(reply_, *list_, ListMsg::kListFieldNumber); }
  Error Put(Row&& row) override {
    entry_.Clear();
    appconv::Fill(std::move(row), &entry_);
    return out_.Add(entry_);
  }
  void Close(int64_t total) override { list_->set_total(total); }
  void Take(biz::app::List<Row>&& list) override { appconv::FillList(std::move(list), list_); }

 private:
  ReplyStream& out_;
  const google::protobuf::Message& reply_;
  ListMsg* const list_;
  std::remove_cvref_t<decltype(std::declval<ListMsg>().list(0))> entry_;
};

// The stream for list when the request's reply is written out as it is made; else none.
template <class Row, class ListMsg>
std::unique_ptr<StreamedList<Row, ListMsg>> StreamOf(const Ctx& ctx,
                                                     const google::protobuf::Message& reply,
                                                     ListMsg* list) {
  ReplyStream* out = ReplyStreamOf(ctx);
  if (out == nullptr) return nullptr;
  return std::make_unique<StreamedList<Row, ListMsg>>(*out, reply, list);
}

}  // namespace lr::service
