// One list of an app reply. A list read whole goes into its message at once, so that a list
// written out after it finds it in its place. When the request's reply is written out as it is
// made, a list that may hold a whole table goes out entry by entry as its rows are read, one
// message reused for every row, and its message keeps no entry, only the total.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "common/base/reply_stream.h"
#include "internal/biz/app/list_out.h"
#include "internal/service/app/convert.h"

namespace lr::service {

template <class Row, class ListMsg>
class ReplyList final : public biz::app::ListOut<Row> {
  using Base = biz::app::ListOut<Row>;

 public:
  // list is a message inside reply or reply itself.
  ReplyList(const Ctx& ctx, const google::protobuf::Message& reply, ListMsg* list)
      : out_(ReplyStreamOf(ctx)), reply_(reply), list_(list) {}

  Error Put(Result<typename Base::List> list) override {
    if (!list.ok()) return list.TakeError();
    appconv::FillList(std::move(*list), list_);
    return Error();
  }

  Error Read(const typename Base::WholeRead& whole, const typename Base::EachRead& each) override {
    if (out_ == nullptr) return Put(whole());
    if (Error e = out_->BeginList(reply_, *list_, ListMsg::kListFieldNumber)) return e;
    std::remove_cvref_t<decltype(std::declval<ListMsg>().list(0))> entry;
    auto total = each([this, &entry](Row&& row) {
      entry.Clear();
      appconv::Fill(std::move(row), &entry);
      return out_->Add(entry);
    });
    if (!total.ok()) return total.TakeError();
    list_->set_total(*total);
    return Error();
  }

 private:
  ReplyStream* const out_;  // null when the reply is built whole
  const google::protobuf::Message& reply_;
  ListMsg* const list_;
};

template <class Row, class ListMsg>
ReplyList<Row, ListMsg> ReplyListOf(const Ctx& ctx, const google::protobuf::Message& reply,
                                    ListMsg* list) {
  return ReplyList<Row, ListMsg>(ctx, reply, list);
}

}  // namespace lr::service
