// A reply written out while it is made instead of being built whole, for the replies that may
// hold a whole table. The use case hands each entry of such a list over as it is made; the
// message it finally returns, those lists left empty, frames them.
#pragma once

#include "common/base/ctx.h"
#include "common/base/error.h"

namespace google::protobuf {
class Message;
}

namespace lr {

class ReplyStream {
 public:
  virtual ~ReplyStream() = default;
  // The next list written out: the repeated message field numbered field of owner, which is
  // reply itself or a message inside it. By now reply holds every field that comes before the
  // list, and the list itself stays empty.
  virtual Error BeginList(const google::protobuf::Message& reply,
                          const google::protobuf::Message& owner, int field) = 0;
  // One entry of the list begun last.
  virtual Error Add(const google::protobuf::Message& entry) = 0;
};

// The request's reply stream; null when the reply is built whole.
inline ReplyStream* ReplyStreamOf(const Ctx& ctx) {
  const Transport* t = ctx.transport();
  return t != nullptr ? t->reply_stream.get() : nullptr;
}

}  // namespace lr
