// A reply that may hold a whole table, written as JSON (reply mode) to a nameless temporary file
// while the use case makes it, so that neither its rows nor its text are held. The text is the
// one the whole-message encoder gives for the finished message: the frame comes from printing
// the message as it stands at each list's start and at the end, the entries from printing each
// one as it arrives. The file goes away with its descriptor, whichever way the request ends.
// A spool asked to code its reply writes the gzip form to the file, piece by piece as the text
// leaves memory, unless the whole reply stays shorter than coding is worth.
// With a budget, the file's bytes are taken from it as they are written, and given back when the
// file goes: a reply the budget cannot hold fails (over_budget()) instead of filling the disk.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/base/reply_stream.h"
#include "common/base/result.h"
#include "internal/server/http/connection/body_budget.h"

namespace lr::http {

class GzipStream;

class ReplySpool final : public ReplyStream {
 public:
  // A new, empty reply file in $TMPDIR (or /tmp); gzip: the file holds the coded form. budget
  // null: the file may grow without bound.
  static Result<std::shared_ptr<ReplySpool>> Create(bool gzip = false,
                                                    BodyBudget* budget = nullptr);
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
  // Bytes of the reply's text, and of the file that holds it (its coded form when gzipped()).
  uint64_t size() const { return size_; }
  uint64_t file_size() const { return file_size_; }
  // Whether the finished file is gzip-coded.
  bool gzipped() const { return gzip_; }
  // Hands the finished file's descriptor over to the caller, who then closes it.
  int Release();
  // Whether a write failed for want of room in the budget.
  bool over_budget() const { return over_budget_; }
  // The file's share of the budget (null without one), to be held until the released
  // descriptor is closed.
  std::shared_ptr<void> TakeShare();

 private:
  ReplySpool(int fd, bool gzip, std::optional<BodyBudget::Share> share);
  Error Write(std::string_view text);
  // Sends the pending text to the file; last: the reply ends there.
  Error Flush(bool last = false);
  Error WriteOut(std::string_view bytes);

  int fd_;
  bool gzip_;
  std::unique_ptr<GzipStream> coder_;  // from the first coded piece on
  std::string pending_;                // text not yet written to the file
  std::string coded_;                  // the coded form of the piece being written
  uint64_t size_ = 0;                  // bytes of the reply so far, pending ones included
  uint64_t file_size_ = 0;
  size_t resume_ = 0;  // where in the frame's text the next piece starts
  bool begun_ = false;
  bool first_ = true;                       // no entry yet in the list begun last
  Error failed_;                            // the first failed write; every later call answers it
  std::optional<BodyBudget::Share> share_;  // the file's bytes, with a budget
  bool over_budget_ = false;
};

// The disk that reply files may take at once, shared by every request of the process: a quarter
// of the space free in the temporary folder when first asked, at most 4 GiB.
BodyBudget& ReplySpoolBudget();
// Whether the budget has room for at least one piece of a reply file: a request for a reply
// that would go to a file is refused at once without it.
bool SpoolBudgetHasRoom(const BodyBudget& budget);

}  // namespace lr::http
