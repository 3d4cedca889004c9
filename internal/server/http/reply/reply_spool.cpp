/*
 * Builds a JSON reply in a temporary file, piece by piece. BeginList prints the message as it
 * stands and writes the part up to the new list's opening bracket, Add appends entries, and Finish
 * writes what follows the last list. The text gathers in pending_, which Flush codes if asked and
 * hands to WriteOut, where the budget is charged and the descriptor written. resume_ carries the
 * position in the printed frame from one call to the next.
 */
#include "internal/server/http/reply/reply_spool.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "internal/server/contract/operation.h"
#include "internal/server/http/reply/gzip_coding.h"
#include "internal/server/http/reply/reply_gzip.h"
#include "internal/server/transport/nameless_file.h"

namespace lr::http {
namespace {

// Text gathered before it goes to the file: few writes, little held.
constexpr size_t kFlushAt = 256 * 1024;
// A reply that reaches the file before its end is long enough to be coded.
static_assert(kFlushAt >= kGzipMinBytes);

Error Errno(const std::string& what) {
  return Error::Plain(what + ": " + std::strerror(errno));
}

}  // namespace

Result<std::shared_ptr<ReplySpool>> ReplySpool::Create(bool gzip, BodyBudget* budget) {
  std::optional<BodyBudget::Share> share;
  if (budget != nullptr) {
    // Starts as a share of zero bytes, which WriteOut grows ahead of its writes.
    share = budget->Take(0);
    if (!share) return Error::Plain("the reply files' disk budget is used up");
  }
  auto fd = OpenNamelessFile("reply");
  if (!fd.ok()) return fd.TakeError();
  return std::shared_ptr<ReplySpool>(new ReplySpool(*fd, gzip, std::move(share)));
}

ReplySpool::ReplySpool(int fd, bool gzip, std::optional<BodyBudget::Share> share)
    : fd_(fd), gzip_(gzip), share_(std::move(share)) {}

std::shared_ptr<void> ReplySpool::TakeShare() {
  if (!share_) return nullptr;
  auto held = std::make_shared<BodyBudget::Share>(std::move(*share_));
  // Emptied here, so the bytes go back with the returned holder and not with the spool.
  share_.reset();
  return held;
}

BodyBudget& ReplySpoolBudget() {
  static BodyBudget* const budget = [] {
    constexpr uint64_t kCap = uint64_t{4} << 30;
    const char* dir = std::getenv("TMPDIR");
    struct statvfs fs {};
    uint64_t free_bytes = kCap;
    if (::statvfs(dir != nullptr && *dir != '\0' ? dir : "/tmp", &fs) == 0) {
      free_bytes = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
    }
    // With 8 GiB free the budget is 2 GiB, with 40 GiB it is 4 GiB; if statvfs fails, free_bytes
    // stays at kCap and the budget is 1 GiB.
    return new BodyBudget(std::min(kCap, free_bytes / 4));
  }();
  return *budget;
}

bool SpoolBudgetHasRoom(const BodyBudget& budget) {
  return budget.room() >= kFlushAt;
}

ReplySpool::~ReplySpool() {
  if (fd_ >= 0) ::close(fd_);
}

int ReplySpool::Release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

Error ReplySpool::Write(std::string_view text) {
  pending_.append(text);
  size_ += text.size();
  return pending_.size() >= kFlushAt ? Flush() : Error();
}

Error ReplySpool::Flush(bool last) {
  if (!gzip_) {
    if (Error e = WriteOut(pending_)) return e;
    pending_.clear();
    return Error();
  }
  // Made at the first flush, so that Finish can tell from a null coder_ that no text has left
  // memory.
  if (!coder_) coder_ = std::make_unique<GzipStream>(kGzipStreamLevel);
  coded_.clear();
  Error e = coder_->Add(pending_, &coded_);
  if (!e && last) e = coder_->Finish(&coded_);
  if (e) {
    failed_ = e;
    return e;
  }
  pending_.clear();
  return WriteOut(coded_);
}

Error ReplySpool::WriteOut(std::string_view bytes) {
  const char* at = bytes.data();
  size_t left = bytes.size();
  // The whole piece is charged before its first byte is written, so a refusal leaves the file as
  // it was.
  if (share_ && !share_->Grow(left)) {
    over_budget_ = true;
    failed_ = Error::Plain("the reply files' disk budget is used up");
    return failed_;
  }
  file_size_ += left;
  while (left > 0) {
    ssize_t n = ::write(fd_, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = Errno("write reply file");
      return failed_;
    }
    // write may take only part of the piece; the loop goes on from the first byte not taken.
    at += n;
    left -= static_cast<size_t>(n);
  }
  return Error();
}

Error ReplySpool::BeginList(const google::protobuf::Message& reply,
                            const google::protobuf::Message& owner, int field) {
  if (failed_) return failed_;
  const google::protobuf::FieldDescriptor* f = owner.GetDescriptor()->FindFieldByNumber(field);
  if (f == nullptr || !f->is_repeated() || f->is_map()) {
    return Error::Plain("a streamed reply list must be a repeated field");
  }
  size_t mark = std::string::npos;
  std::string frame = contract::PrintReplyMarked(reply, owner, f, &mark);
  if (mark == std::string::npos || mark < resume_) {
    return Error::Plain("the streamed list is not in the reply after the last one");
  }
  begun_ = true;
  first_ = true;
  // If the frame is {"rows":[],"tags":[]} and rows was streamed first, resume_ is 9 and the mark
  // for tags is 19: this writes ],"tags":[ and the next piece starts at 19.
  Error e = Write(std::string_view(frame).substr(resume_, mark - resume_));
  resume_ = mark;
  return e;
}

Error ReplySpool::Add(const google::protobuf::Message& entry) {
  if (failed_) return failed_;
  if (!begun_) return Error::Plain("a reply list entry before its list");
  const size_t before = pending_.size();
  if (!first_) pending_ += ',';
  first_ = false;
  contract::AppendReply(entry, &pending_);
  // The entry was printed straight into pending_, past Write, so its length and the comma's are
  // counted here.
  size_ += pending_.size() - before;
  return pending_.size() >= kFlushAt ? Flush() : Error();
}

Error ReplySpool::Finish(const google::protobuf::Message& reply) {
  if (failed_) return failed_;
  std::string frame = contract::PrintReply(reply);
  // The text up to the last list must be what was written: the list is still empty there.
  if (resume_ == 0 || resume_ > frame.size() || frame[resume_ - 1] != '[' ||
      frame[resume_] != ']') {
    return Error::Plain("the reply changed before its streamed list");
  }
  if (Error e = Write(std::string_view(frame).substr(resume_))) return e;
  // Nothing reached the file yet: the whole reply is at hand and may be too short to code.
  if (gzip_ && !coder_ && size_ < kGzipMinBytes) gzip_ = false;
  // Needed even with nothing pending: the gzip stream gets its end only from a last flush.
  return Flush(true);
}

}  // namespace lr::http
