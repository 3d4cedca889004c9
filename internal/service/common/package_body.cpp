#include "internal/service/common/package_body.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "common/encrypt/base64.h"
#include "common/pbutil/plain_json.h"

namespace lr::service::common {
namespace {

struct Span {
  size_t begin = 0;
  size_t end = 0;  // past the last character
};

bool Space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool Base64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/' || c == '=';
}

// The member name matches a field's as the general decoding matches it: in any letter case.
bool NamesFileData(std::string_view name) {
  static constexpr std::string_view kName = "file_data";
  if (name.size() != kName.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kName[i]) return false;
  }
  return true;
}

// Walks the top-level object and finds the text of its one file data member. Empty when the
// body is not such an object in plain form: not an object, a name written with escapes, the
// member given twice or not as plain base64 text. Whatever lies around the text is left to the
// general decoding, which then reads exactly what it would read in the whole body.
class FileDataFinder {
 public:
  explicit FileDataFinder(std::string_view in) : in_(in) {}

  std::optional<Span> Find() {
    SkipSpace();
    if (!Take('{')) return std::nullopt;
    std::optional<Span> found;
    SkipSpace();
    if (Take('}')) return std::nullopt;
    while (true) {
      SkipSpace();
      std::string_view name;
      if (!Name(&name)) return std::nullopt;
      SkipSpace();
      if (!Take(':')) return std::nullopt;
      SkipSpace();
      if (NamesFileData(name)) {
        if (found) return std::nullopt;
        found = Text();
        if (!found) return std::nullopt;
      } else if (!SkipValue()) {
        return std::nullopt;
      }
      SkipSpace();
      if (Take(',')) continue;
      if (Take('}')) break;
      return std::nullopt;
    }
    SkipSpace();
    if (pos_ != in_.size()) return std::nullopt;
    return found;
  }

 private:
  bool Take(char c) {
    if (pos_ >= in_.size() || in_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  void SkipSpace() {
    while (pos_ < in_.size() && Space(in_[pos_])) ++pos_;
  }

  bool Name(std::string_view* name) {
    if (!Take('"')) return false;
    const size_t start = pos_;
    while (pos_ < in_.size() && in_[pos_] != '"') {
      if (in_[pos_] == '\\') return false;
      ++pos_;
    }
    if (pos_ >= in_.size()) return false;
    *name = in_.substr(start, pos_ - start);
    ++pos_;
    return true;
  }

  std::optional<Span> Text() {
    if (!Take('"')) return std::nullopt;
    Span span{pos_, pos_};
    while (pos_ < in_.size() && Base64Char(in_[pos_])) ++pos_;
    if (!Take('"')) return std::nullopt;
    span.end = pos_ - 1;
    return span;
  }

  // A string token, escapes taken as pairs.
  bool SkipString() {
    ++pos_;
    while (pos_ < in_.size()) {
      const char c = in_[pos_++];
      if (c == '"') return true;
      if (c == '\\') ++pos_;
    }
    return false;
  }

  bool SkipValue() {
    if (pos_ >= in_.size()) return false;
    const char c = in_[pos_];
    if (c == '"') return SkipString();
    if (c != '{' && c != '[') {
      // A number or literal: up to the next delimiter.
      const size_t start = pos_;
      while (pos_ < in_.size() && !Space(in_[pos_]) && in_[pos_] != ',' && in_[pos_] != '}' &&
             in_[pos_] != ']' && in_[pos_] != '"') {
        ++pos_;
      }
      return pos_ > start;
    }
    size_t depth = 0;
    while (pos_ < in_.size()) {
      const char d = in_[pos_];
      if (d == '"') {
        if (!SkipString()) return false;
        continue;
      }
      ++pos_;
      if (d == '{' || d == '[') ++depth;
      if ((d == '}' || d == ']') && --depth == 0) return true;
    }
    return false;
  }

  std::string_view in_;
  size_t pos_ = 0;
};

// The rules of the general decoding's standard base64: whole groups of four, "=" only as the
// fill of the last group.
bool ValidBase64(std::string_view s) {
  if (s.size() % 4 != 0) return false;
  bool fill = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '=') {
      if (i + 2 < s.size()) return false;
      fill = true;
    } else if (fill) {
      return false;
    }
  }
  return true;
}

Error Errno(const std::string& what, const std::string& path) {
  return Error::Plain(what + " " + path + ": " + std::strerror(errno));
}

Error WriteAll(int fd, const std::string& path, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Errno("write", path);
    data += n;
    size -= static_cast<size_t>(n);
  }
  return Error();
}

// Decodes checked base64 text into the file a piece at a time.
Error WriteDecoded(int fd, const std::string& path, std::string_view text) {
  constexpr size_t kPiece = 64 * 1024;  // characters, a whole number of groups
  std::string out;
  out.reserve(kPiece / 4 * 3 + 1);
  for (size_t at = 0; at < text.size(); at += kPiece) {
    out.clear();
    lr::encrypt::AppendBase64Decoded(text.substr(at, kPiece), &out);
    if (Error err = WriteAll(fd, path, out.data(), out.size())) return err;
  }
  return Error();
}

}  // namespace

Result<PackageRequest> ReadPackageRequest(std::string_view body) {
  PackageRequest req;
  std::optional<Span> span = FileDataFinder(body).Find();
  if (!span) {
    auto read = pbutil::DecodePlain(body, &req.fields);
    if (!read.ok()) return read.TakeError();
    return req;
  }
  std::string_view data = body.substr(span->begin, span->end - span->begin);
  // The rest of the body, decoded as it stands; text that is not base64 stands in for invalid
  // file data, so that its failure is the one the whole body would give, in its turn.
  const bool valid = ValidBase64(data);
  std::string rest;
  rest.reserve(body.size() - data.size() + 1);
  rest.append(body.substr(0, span->begin));
  if (!valid) rest += '!';
  rest.append(body.substr(span->end));
  auto read = pbutil::DecodePlain(rest, &req.fields);
  if (!read.ok()) return read.TakeError();
  req.data = data;
  return req;
}

Error WritePackageFile(const std::string& path, const PackageRequest& req) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return Errno("open", path);
  Error err = req.data.empty()
                  ? WriteAll(fd, path, req.fields.file_data().data(), req.fields.file_data().size())
                  : WriteDecoded(fd, path, req.data);
  if (::close(fd) != 0 && !err) err = Errno("close", path);
  return err;
}

}  // namespace lr::service::common
