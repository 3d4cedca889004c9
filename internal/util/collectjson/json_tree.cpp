#include "internal/util/collectjson/json_tree.h"

#include <charconv>
#include <cstdint>

namespace lr::collectjson {
namespace {

// Documents nest a few levels; a deeper one is not a stored list.
constexpr int kMaxDepth = 32;

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  Result<JsonNode> Document() {
    JsonNode root;
    if (Error e = Value(&root, 0)) return e;
    Space();
    if (pos_ != s_.size()) return Fail("unexpected text after the value");
    return root;
  }

 private:
  Error Fail(std::string_view what) const {
    return Error::Plain("invalid JSON: " + std::string(what) + " at offset " +
                        std::to_string(pos_));
  }
  void Space() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) {
      ++pos_;
    }
  }
  bool Peek(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
  bool Eat(char c) {
    Space();
    if (!Peek(c)) return false;
    ++pos_;
    return true;
  }
  bool Word(std::string_view w) {
    if (s_.substr(pos_, w.size()) != w) return false;
    pos_ += w.size();
    return true;
  }

  Error Value(JsonNode* out, int depth) {
    if (depth > kMaxDepth) return Fail("nested too deep");
    Space();
    if (pos_ >= s_.size()) return Fail("expected a value");
    const char c = s_[pos_];
    if (c == '{') return Object(out, depth);
    if (c == '[') return Array(out, depth);
    if (c == '"') {
      out->kind = JsonNode::Kind::kString;
      return String(&out->text);
    }
    if (Word("null")) {
      out->kind = JsonNode::Kind::kNull;
      return {};
    }
    if (Word("true")) {
      out->kind = JsonNode::Kind::kBool;
      out->boolean = true;
      return {};
    }
    if (Word("false")) {
      out->kind = JsonNode::Kind::kBool;
      return {};
    }
    out->kind = JsonNode::Kind::kNumber;
    return Number(&out->text);
  }

  Error Array(JsonNode* out, int depth) {
    out->kind = JsonNode::Kind::kArray;
    ++pos_;
    if (Eat(']')) return {};
    while (true) {
      out->items.emplace_back();
      if (Error e = Value(&out->items.back(), depth + 1)) return e;
      if (Eat(',')) continue;
      if (Eat(']')) return {};
      return Fail("expected ',' or ']'");
    }
  }

  Error Object(JsonNode* out, int depth) {
    out->kind = JsonNode::Kind::kObject;
    ++pos_;
    if (Eat('}')) return {};
    while (true) {
      Space();
      std::string key;
      if (Error e = String(&key)) return e;
      if (!Eat(':')) return Fail("expected ':'");
      out->members.emplace_back(std::move(key), JsonNode{});
      if (Error e = Value(&out->members.back().second, depth + 1)) return e;
      if (Eat(',')) continue;
      if (Eat('}')) return {};
      return Fail("expected ',' or '}'");
    }
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  Error Number(std::string* out) {
    const size_t start = pos_;
    const auto digit = [&] { return pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9'; };
    const auto digits = [&] {
      if (!digit()) return false;
      while (digit()) ++pos_;
      return true;
    };
    if (Peek('-')) ++pos_;
    if (Peek('0')) {
      ++pos_;
    } else if (!digits()) {
      return Fail("expected a value");
    }
    if (Peek('.')) {
      ++pos_;
      if (!digits()) return Fail("bad number");
    }
    if (Peek('e') || Peek('E')) {
      ++pos_;
      if (Peek('+') || Peek('-')) ++pos_;
      if (!digits()) return Fail("bad number");
    }
    out->assign(s_.substr(start, pos_ - start));
    return {};
  }

  Error Hex4(unsigned* cp) {
    if (pos_ + 4 > s_.size()) return Fail("short \\u escape");
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = s_[pos_ + k];
      v <<= 4;
      if (c >= '0' && c <= '9') {
        v |= static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        v |= static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        v |= static_cast<unsigned>(c - 'A' + 10);
      } else {
        return Fail("bad \\u escape");
      }
    }
    pos_ += 4;
    *cp = v;
    return {};
  }

  static void Utf8(std::string* out, unsigned cp) {
    if (cp < 0x80) {
      out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  Error String(std::string* out) {
    if (!Peek('"')) return Fail("expected a string");
    ++pos_;
    while (true) {
      if (pos_ >= s_.size()) return Fail("unterminated string");
      const char c = s_[pos_++];
      if (c == '"') return {};
      if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in a string");
      if (c != '\\') {
        out->push_back(c);
        continue;
      }
      if (pos_ >= s_.size()) return Fail("unterminated string");
      const char e = s_[pos_++];
      switch (e) {
        case '"':
          out->push_back('"');
          break;
        case '\\':
          out->push_back('\\');
          break;
        case '/':
          out->push_back('/');
          break;
        case 'b':
          out->push_back('\b');
          break;
        case 'f':
          out->push_back('\f');
          break;
        case 'n':
          out->push_back('\n');
          break;
        case 'r':
          out->push_back('\r');
          break;
        case 't':
          out->push_back('\t');
          break;
        case 'u': {
          unsigned cp = 0;
          if (Error err = Hex4(&cp)) return err;
          if (cp >= 0xD800 && cp < 0xDC00 && s_.substr(pos_, 2) == "\\u") {
            pos_ += 2;
            unsigned low = 0;
            if (Error err = Hex4(&low)) return err;
            if (low >= 0xDC00 && low < 0xE000) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else {
              Utf8(out, 0xFFFD);
              cp = low;
            }
          }
          if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;  // a lone surrogate
          Utf8(out, cp);
          break;
        }
        default:
          return Fail("bad escape");
      }
    }
  }

  std::string_view s_;
  size_t pos_ = 0;
};

}  // namespace

Result<JsonNode> ParseJson(std::string_view text) {
  return Parser(text).Document();
}

bool WholeNumber(const JsonNode& node, int64_t* out) {
  if (node.kind != JsonNode::Kind::kNumber) return false;
  if (node.text.find_first_of(".eE") != std::string::npos) return false;
  auto [end, ec] = std::from_chars(node.text.data(), node.text.data() + node.text.size(), *out);
  return ec == std::errc() && end == node.text.data() + node.text.size();
}

}  // namespace lr::collectjson
