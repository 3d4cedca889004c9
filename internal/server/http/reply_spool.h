// A reply that may hold a whole table, written as JSON (reply mode) to a nameless temporary file
// while the use case makes it, so that neither its rows nor its text are held. The text is the
// one the whole-message encoder gives for the finished message: the frame comes from printing
// the message as it stands at each list's start and at the end, the entries from printing each
// one as it arrives. The file goes away with its descriptor, whichever way the request ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/base/reply_stream.h"
#include "common/base/result.h"

namespace lr::http {

class ReplySpool final : public ReplyStream {
 public:
  // A new, empty reply file in $TMPDIR (or /tmp).
  static Result<std::shared_ptr<ReplySpool>> Create();
  ~ReplySpool() override;
  ReplySpool(const ReplySpool&) = delete;
  ReplySpool& operator=(const ReplySpool&) = delete;

  Error BeginList(const google::protobuf::Message& reply, const google::protobuf::Message& owner,
                  int field) override;
  Error Add(const google::protobuf::Message& entry) override;

  // Whether a list was begun: otherwise nothing was written and the reply is built whole.
  bool begun() const { return begun_; }
  // Writes the rest of reply, the message the operation returned, its streamed lists empty.
  Error Finish(const google::protobuf::Message& reply);
  uint64_t size() const { return size_; }
  // Hands the finished file's descriptor over to the caller, who then closes it.
  int Release();

 private:
  explicit ReplySpool(int fd) : fd_(fd) {}
  Error Write(std::string_view text);
  Error Flush();

  int fd_;
  std::string pending_;  // text not yet written to the file
  uint64_t size_ = 0;    // bytes of the reply so far, pending ones included
  size_t resume_ = 0;    // where in the frame's text the next piece starts
  bool begun_ = false;
  bool first_ = true;  // no entry yet in the list begun last
  Error failed_;       // the first failed write; every later call answers it
};

}  // namespace lr::http
