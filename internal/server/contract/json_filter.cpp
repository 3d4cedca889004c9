#include "internal/server/contract/json_filter.h"

#include <google/protobuf/descriptor.h>

namespace lr::contract {
namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

constexpr int kMaxFilterDepth = 100;

class Filter {
 public:
  // The text only loses keys: it never outgrows the body.
  explicit Filter(std::string_view in) : in_(in) { out_.reserve(in.size()); }

  FilteredJson Run(const pb::Descriptor* d) {
    FilteredJson r;
    Space();
    if (Message(d, 0)) {
      Space();
      if (pos_ == in_.size()) {
        r.text = std::move(out_);
        return r;
      }
    }
    if (!shape_.empty()) {
      r.fault = std::move(shape_);
    } else {
      r.syntax = true;
      r.fault = too_deep_ ? "document nested too deeply"
                          : "invalid JSON at offset " + std::to_string(pos_);
    }
    return r;
  }

 private:
  bool Deep(int depth) {
    if (depth <= kMaxFilterDepth) return false;
    too_deep_ = true;
    return true;
  }
  bool Shape(const FD* f, const char* what) {
    shape_ = "field \"" + f->name() + "\" " + what;
    return false;
  }
  void Space() {
    while (pos_ < in_.size() &&
           (in_[pos_] == ' ' || in_[pos_] == '\t' || in_[pos_] == '\n' || in_[pos_] == '\r')) {
      ++pos_;
    }
  }
  bool Peek(char c) const { return pos_ < in_.size() && in_[pos_] == c; }

  // Reads a string token; decoded receives its value when asked for.
  bool String(std::string* decoded) {
    if (!Peek('"')) return false;
    ++pos_;
    while (pos_ < in_.size()) {
      char c = in_[pos_++];
      if (c == '"') return true;
      // Raw control characters are not JSON, but the protobuf parser has always read them;
      // they pass as they are.
      if (c != '\\') {
        if (decoded) *decoded += c;
        continue;
      }
      if (pos_ >= in_.size()) return false;
      char e = in_[pos_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          if (decoded) *decoded += e;
          break;
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
          // Field names never hold these; keep a marker so the key stays unknown.
          if (decoded) *decoded += '\x01';
          break;
        case 'u': {
          if (pos_ + 4 > in_.size()) return false;
          unsigned v = 0;
          for (int i = 0; i < 4; ++i) {
            char h = in_[pos_++];
            v <<= 4;
            if (h >= '0' && h <= '9')
              v |= h - '0';
            else if (h >= 'a' && h <= 'f')
              v |= h - 'a' + 10;
            else if (h >= 'A' && h <= 'F')
              v |= h - 'A' + 10;
            else
              return false;
          }
          if (decoded) {
            if (v < 0x80)
              *decoded += static_cast<char>(v);
            else
              *decoded += '\x01';  // not an identifier character
          }
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }

  bool Literal() {
    std::size_t start = pos_;
    while (pos_ < in_.size()) {
      char c = in_[pos_];
      if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
          c == '+' || c == '.') {
        ++pos_;
      } else {
        break;
      }
    }
    return pos_ > start;
  }

  // Skips any value; the caller copies the span when it keeps it.
  bool Skip(int depth) {
    if (Deep(depth)) return false;
    Space();
    if (Peek('"')) return String(nullptr);
    if (Peek('{') || Peek('[')) {
      const char close = in_[pos_] == '{' ? '}' : ']';
      const bool object = close == '}';
      ++pos_;
      Space();
      if (Peek(close)) {
        ++pos_;
        return true;
      }
      while (true) {
        Space();
        if (object) {
          if (!String(nullptr)) return false;
          Space();
          if (!Peek(':')) return false;
          ++pos_;
        }
        if (!Skip(depth + 1)) return false;
        Space();
        if (Peek(',')) {
          ++pos_;
          continue;
        }
        if (!Peek(close)) return false;
        ++pos_;
        return true;
      }
    }
    return Literal();
  }

  bool Copy(int depth) {
    std::size_t start = pos_;
    if (!Skip(depth)) return false;
    out_.append(in_.substr(start, pos_ - start));
    return true;
  }

  // Reads an object or array whose opening bracket is at pos_ and writes its brackets; member
  // reads one member and writes it, with the comma before it when it writes one.
  template <class Member>
  bool Members(char close, Member member) {
    out_ += in_[pos_++];
    Space();
    if (Peek(close)) {
      ++pos_;
      out_ += close;
      return true;
    }
    for (bool first = true;; first = false) {
      Space();
      if (!member(first)) return false;
      Space();
      if (Peek(',')) {
        ++pos_;
        continue;
      }
      if (!Peek(close)) return false;
      ++pos_;
      out_ += close;
      return true;
    }
  }

  // An object for message type d, or any other value copied for the parser to judge.
  bool Message(const pb::Descriptor* d, int depth) {
    if (Deep(depth)) return false;
    Space();
    if (!Peek('{') || IsWellKnown(d)) return Copy(depth);
    // Unknown keys are dropped, so a comma goes out only after a key that was kept.
    bool wrote = false;
    return Members('}', [&](bool) {
      const std::size_t key_start = pos_;
      std::string key;
      if (!String(&key)) return false;
      const std::size_t key_end = pos_;
      Space();
      if (!Peek(':')) return false;
      ++pos_;
      Space();
      const FD* f = FieldByKey(d, key);
      if (f == nullptr) return Skip(depth + 1);
      if (wrote) out_ += ',';
      wrote = true;
      out_.append(in_.substr(key_start, key_end - key_start));
      out_ += ':';
      return Value(f, depth + 1);
    });
  }

  bool Value(const FD* f, int depth) {
    if (f->is_map()) {
      const FD* value = f->message_type()->map_value();
      if (value->cpp_type() != FD::CPPTYPE_MESSAGE || !Peek('{')) return Copy(depth);
      return MapValues(value->message_type(), depth);
    }
    if (f->is_repeated()) return List(f, depth);
    if (f->cpp_type() != FD::CPPTYPE_MESSAGE) return Copy(depth);
    return Message(f->message_type(), depth);
  }

  // A list field holds a JSON array (or null). The protobuf parser would take a single value or
  // an object for a list of one and flatten a list inside a list; neither is the message.
  bool List(const FD* f, int depth) {
    if (Deep(depth)) return false;
    if (!Peek('[')) {
      const std::size_t start = pos_;
      if (Literal() && in_.substr(start, pos_ - start) == "null") {
        out_ += "null";
        return true;
      }
      pos_ = start;
      return Shape(f, "takes a list, not a single value");
    }
    return Members(']', [&](bool first) {
      if (Peek('[')) return Shape(f, "takes a list of single values, not of lists");
      if (!first) out_ += ',';
      return f->cpp_type() == FD::CPPTYPE_MESSAGE ? Message(f->message_type(), depth + 1)
                                                  : Copy(depth + 1);
    });
  }

  // The values of a map, all of message type d.
  bool MapValues(const pb::Descriptor* d, int depth) {
    if (Deep(depth)) return false;
    return Members('}', [&](bool first) {
      if (!first) out_ += ',';
      if (!Copy(depth)) return false;  // the key
      Space();
      if (!Peek(':')) return false;
      ++pos_;
      out_ += ':';
      return Message(d, depth + 1);
    });
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  std::string out_;
  std::string shape_;
  bool too_deep_ = false;
};

}  // namespace

FilteredJson FilterJson(std::string_view json, const pb::Descriptor* d) {
  return Filter(json).Run(d);
}

const FD* FieldByKey(const pb::Descriptor* d, std::string_view key) {
  const std::string k(key);
  if (const FD* f = d->FindFieldByName(k)) return f;
  for (int i = 0; i < d->field_count(); ++i) {
    if (d->field(i)->json_name() == key) return d->field(i);
  }
  return nullptr;
}

bool IsWellKnown(const pb::Descriptor* d) {
  return d->file()->package() == "google.protobuf";
}

}  // namespace lr::contract
