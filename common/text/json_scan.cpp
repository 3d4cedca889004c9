#include "common/text/json_scan.h"

#include "common/text/utf8.h"

namespace lr::text {

Error JsonScanner::Fail(std::string_view what) const {
  return Error::Plain("invalid " + std::string(options_.subject) + ": " + std::string(what) +
                      " at offset " + std::to_string(pos_));
}

void JsonScanner::SkipSpace() {
  while (pos_ < s_.size() &&
         (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) {
    ++pos_;
  }
}

bool JsonScanner::Eat(char c) {
  SkipSpace();
  if (!Peek(c)) return false;
  ++pos_;
  return true;
}

bool JsonScanner::Word(std::string_view w) {
  if (s_.substr(pos_, w.size()) != w) return false;
  pos_ += w.size();
  return true;
}

Result<std::string_view> JsonScanner::Number(std::string_view missing) {
  const std::size_t start = pos_;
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
    return Fail(missing);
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
  return s_.substr(start, pos_ - start);
}

Error JsonScanner::Hex4(unsigned* cp) {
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

Error JsonScanner::String(std::string* out) {
  if (!Peek('"')) return Fail("expected a string");
  ++pos_;
  while (true) {
    if (pos_ >= s_.size()) return Fail("unterminated string");
    const auto c = static_cast<unsigned char>(s_[pos_]);
    if (c == '"') {
      ++pos_;
      return {};
    }
    if (c < 0x20) return Fail("control character in a string");
    if (c != '\\') {
      if (!options_.repair_utf8) {
        out->push_back(static_cast<char>(c));
        ++pos_;
        continue;
      }
      const Rune r = DecodeRune(s_, pos_);
      if (r.valid) {
        out->append(s_.substr(pos_, r.size));
      } else {
        AppendUtf8(out, 0xFFFD);
      }
      pos_ += r.size;
      continue;
    }
    ++pos_;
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
        if (cp >= 0xD800 && cp <= 0xDBFF && s_.substr(pos_, 2) == "\\u") {
          const std::size_t save = pos_;
          pos_ += 2;
          unsigned lo = 0;
          if (Error err = Hex4(&lo)) return err;
          if (lo >= 0xDC00 && lo <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          } else {
            pos_ = save;
            cp = 0xFFFD;
          }
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
          cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
        break;
      }
      default:
        --pos_;
        return Fail("bad escape");
    }
  }
}

}  // namespace lr::text
