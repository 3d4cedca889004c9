// Failures travel as values. An Error is either empty (success) or a failure that may carry an
// HTTP status, a reason, a message, metadata and a database category.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace lr {

// Set by the database drivers so callers can test a failure's kind on every engine alike.
enum class ErrCategory {
  kNone = 0,
  kUniqueViolation,
  kNotFound,
  kBusy,
  // The engine ended the transaction to settle a conflict with another one (a deadlock victim,
  // a serialization failure, a lock wait given up): run from its start again, it may succeed.
  kConflict,
  // The engine or its storage could not serve: the connection was lost or refused, the server
  // is out of connections, memory or disk, or an I/O failed. The server's fault, not the
  // request's.
  kUnavailable,
  kOther,
};

// [[nodiscard]]: a failure is handled, or dropped on purpose through IgnoreError.
class [[nodiscard]] Error {
 public:
  Error() = default;

  // A failure with an HTTP status, reason and message (the business errors of the API).
  static Error Status(int code, std::string reason, std::string message) {
    Error e;
    e.failed_ = true;
    e.code_ = code;
    e.reason_ = std::move(reason);
    e.message_ = std::move(message);
    return e;
  }
  // A failure with only a text (a raw database or I/O failure); answered as 500 with an empty
  // reason and this text.
  static Error Plain(std::string message, ErrCategory category = ErrCategory::kOther) {
    Error e;
    e.failed_ = true;
    e.message_ = std::move(message);
    e.category_ = category;
    return e;
  }

  // True when this holds a failure, like a non-nil error.
  explicit operator bool() const { return failed_; }
  bool ok() const { return !failed_; }

  // 0 when the failure carries no status of its own.
  int code() const { return code_; }
  const std::string& reason() const { return reason_; }
  const std::string& message() const { return message_; }
  const std::map<std::string, std::string>& metadata() const { return metadata_; }
  ErrCategory category() const { return category_; }
  // Extra detail for logs (the cause of a validation failure, a driver's text).
  const std::string& cause() const { return cause_; }

  Error& WithMetadata(std::map<std::string, std::string> md) {
    metadata_ = std::move(md);
    return *this;
  }
  Error& WithCause(std::string cause) {
    cause_ = std::move(cause);
    return *this;
  }
  Error& WithCategory(ErrCategory c) {
    category_ = c;
    return *this;
  }

  // The status a client sees: the failure's own, or 500.
  int HttpStatus() const { return code_ > 0 ? code_ : 500; }

 private:
  bool failed_ = false;
  int code_ = 0;
  std::string reason_;
  std::string message_;
  std::map<std::string, std::string> metadata_;
  ErrCategory category_ = ErrCategory::kNone;
  std::string cause_;
};

// Drops a failure on purpose. why says what makes that safe; it is there for the reader.
inline void IgnoreError(const Error& /*err*/, std::string_view /*why*/) {}

}  // namespace lr
