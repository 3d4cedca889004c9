#include "internal/util/playurl/play_url_json.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace lr::playurl {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one (overlong forms and
// surrogates included).
size_t Utf8Len(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const auto cont = [&](size_t k) { return i + k < s.size() && (b(k) & 0xC0) == 0x80; };
  const unsigned char c = b(0);
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (c == 0xE0 && b(1) < 0xA0) return 0;   // overlong
    if (c == 0xED && b(1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (c == 0xF0 && b(1) < 0x90) return 0;
    if (c == 0xF4 && b(1) >= 0x90) return 0;
    return 4;
  }
  return 0;
}

void AppendUnicodeEscape(std::string* out, unsigned cp) {
  out->append("\\u");
  for (int shift = 12; shift >= 0; shift -= 4) out->push_back(kHex[(cp >> shift) & 0xF]);
}

void AppendString(std::string* out, std::string_view s) {
  out->push_back('"');
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"':
          out->append("\\\"");
          break;
        case '\\':
          out->append("\\\\");
          break;
        case '\b':
          out->append("\\b");
          break;
        case '\f':
          out->append("\\f");
          break;
        case '\n':
          out->append("\\n");
          break;
        case '\r':
          out->append("\\r");
          break;
        case '\t':
          out->append("\\t");
          break;
        // Kept out of the text so it can sit inside HTML unchanged.
        case '<':
        case '>':
        case '&':
          AppendUnicodeEscape(out, c);
          break;
        default:
          if (c < 0x20) {
            AppendUnicodeEscape(out, c);
          } else {
            out->push_back(static_cast<char>(c));
          }
      }
      ++i;
      continue;
    }
    const size_t n = Utf8Len(s, i);
    if (n == 0) {
      AppendUnicodeEscape(out, 0xFFFD);
      ++i;
      continue;
    }
    // U+2028 and U+2029 end a line in JavaScript.
    if (n == 3 && c == 0xE2 && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xA8) {
      AppendUnicodeEscape(out, 0x2028 | (static_cast<unsigned char>(s[i + 2]) & 1));
    } else {
      out->append(s.substr(i, n));
    }
    i += n;
  }
  out->push_back('"');
}

// Writes `,"key":` (no comma for the first key of an object).
void AppendKey(std::string* out, bool* first, std::string_view key) {
  if (!*first) out->push_back(',');
  *first = false;
  out->push_back('"');
  out->append(key);
  out->append("\":");
}

void AppendInt(std::string* out, int32_t v) {
  char buf[16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof(buf), v);
  (void)ec;
  out->append(buf, end);
}

void AppendEpisode(std::string* out, const EpUrl& ep) {
  out->push_back('{');
  bool first = true;
  if (!ep.name().empty()) {
    AppendKey(out, &first, "name");
    AppendString(out, ep.name());
  }
  if (!ep.url().empty()) {
    AppendKey(out, &first, "url");
    AppendString(out, ep.url());
  }
  if (ep.order() != 0) {
    AppendKey(out, &first, "order");
    AppendInt(out, ep.order());
  }
  if (!ep.seed_mark().empty()) {
    AppendKey(out, &first, "seed_mark");
    AppendString(out, ep.seed_mark());
  }
  out->push_back('}');
}

void AppendSource(std::string* out, const PlayUrl& src) {
  out->push_back('{');
  bool first = true;
  if (src.number() != 0) {
    AppendKey(out, &first, "number");
    AppendInt(out, src.number());
  }
  if (!src.name().empty()) {
    AppendKey(out, &first, "name");
    AppendString(out, src.name());
  }
  if (!src.urls().empty()) {
    AppendKey(out, &first, "urls");
    out->push_back('[');
    for (int i = 0; i < src.urls_size(); ++i) {
      if (i > 0) out->push_back(',');
      AppendEpisode(out, src.urls(i));
    }
    out->push_back(']');
  }
  out->push_back('}');
}

// A strict reader of exactly the stored shape: standard JSON, integers where numbers belong,
// unknown keys skipped (their values must still be JSON), null meaning "not given".
class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  Error Read(PlayUrlList* out) {
    SkipSpace();
    if (Error err = ReadArray([&] { return ReadSource(out->Add()); })) return err;
    SkipSpace();
    if (pos_ != s_.size()) return Fail("unexpected text after the list");
    return {};
  }

 private:
  Error Fail(std::string_view what) const {
    return Error::Plain("invalid play sources: " + std::string(what) + " at offset " +
                        std::to_string(pos_));
  }

  void SkipSpace() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) {
      ++pos_;
    }
  }
  bool Peek(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
  bool Eat(char c) {
    SkipSpace();
    if (!Peek(c)) return false;
    ++pos_;
    return true;
  }
  bool EatNull() {
    SkipSpace();
    if (s_.substr(pos_, 4) != "null") return false;
    pos_ += 4;
    return true;
  }

  template <class F>
  Error ReadArray(F&& item) {
    if (!Eat('[')) return Fail("expected '['");
    if (Eat(']')) return {};
    while (true) {
      if (Error err = item()) return err;
      if (Eat(',')) continue;
      if (Eat(']')) return {};
      return Fail("expected ',' or ']'");
    }
  }

  template <class F>
  Error ReadObject(F&& member) {
    if (!Eat('{')) return Fail("expected '{'");
    if (Eat('}')) return {};
    while (true) {
      std::string key;
      SkipSpace();
      if (Error err = ReadString(&key)) return err;
      if (!Eat(':')) return Fail("expected ':'");
      if (Error err = member(key)) return err;
      if (Eat(',')) continue;
      if (Eat('}')) return {};
      return Fail("expected ',' or '}'");
    }
  }

  Error ReadSource(PlayUrl* src) {
    return ReadObject([&](const std::string& key) -> Error {
      if (key == "number") return ReadInt([&](int32_t v) { src->set_number(v); });
      if (key == "name") return ReadText(src->mutable_name());
      if (key == "urls") {
        src->clear_urls();
        if (EatNull()) return {};
        return ReadArray([&] { return ReadEpisode(src->add_urls()); });
      }
      return SkipValue(0);
    });
  }

  Error ReadEpisode(EpUrl* ep) {
    return ReadObject([&](const std::string& key) -> Error {
      if (key == "name") return ReadText(ep->mutable_name());
      if (key == "url") return ReadText(ep->mutable_url());
      if (key == "order") return ReadInt([&](int32_t v) { ep->set_order(v); });
      if (key == "seed_mark") return ReadText(ep->mutable_seed_mark());
      return SkipValue(0);
    });
  }

  Error ReadText(std::string* out) {
    out->clear();
    if (EatNull()) return {};
    SkipSpace();
    return ReadString(out);
  }

  template <class Set>
  Error ReadInt(Set&& set) {
    set(0);
    if (EatNull()) return {};
    SkipSpace();
    const size_t start = pos_;
    if (Error err = ScanNumber()) return err;
    const std::string_view num = s_.substr(start, pos_ - start);
    if (num.find_first_of(".eE") != std::string_view::npos) {
      pos_ = start;
      return Fail("expected a whole number");
    }
    int64_t v = 0;
    auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
    if (ec != std::errc() || end != num.data() + num.size() ||
        v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
      pos_ = start;
      return Fail("number out of range");
    }
    set(static_cast<int32_t>(v));
    return {};
  }

  // JSON number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  Error ScanNumber() {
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
      return Fail("expected a number");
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
    return {};
  }

  Error ReadHex4(unsigned* cp) {
    if (pos_ + 4 > s_.size()) return Fail("short \\u escape");
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = s_[pos_ + k];
      v <<= 4;
      if (c >= '0' && c <= '9') {
        v |= c - '0';
      } else if (c >= 'a' && c <= 'f') {
        v |= c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        v |= c - 'A' + 10;
      } else {
        return Fail("bad \\u escape");
      }
    }
    pos_ += 4;
    *cp = v;
    return {};
  }

  static void AppendUtf8(std::string* out, unsigned cp) {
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

  // Reads a string at pos_ (which must be its opening quote). Bytes that are not UTF-8 and lone
  // surrogates become U+FFFD, so the message field always holds valid text.
  Error ReadString(std::string* out) {
    if (!Peek('"')) return Fail("expected a string");
    ++pos_;
    while (true) {
      if (pos_ >= s_.size()) return Fail("unterminated string");
      const unsigned char c = static_cast<unsigned char>(s_[pos_]);
      if (c == '"') {
        ++pos_;
        return {};
      }
      if (c < 0x20) return Fail("control character in string");
      if (c != '\\') {
        const size_t n = Utf8Len(s_, pos_);
        if (n == 0) {
          AppendUtf8(out, 0xFFFD);
          ++pos_;
        } else {
          out->append(s_.substr(pos_, n));
          pos_ += n;
        }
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
          if (Error err = ReadHex4(&cp)) return err;
          if (cp >= 0xD800 && cp <= 0xDBFF && s_.substr(pos_, 2) == "\\u") {
            const size_t save = pos_;
            pos_ += 2;
            unsigned lo = 0;
            if (Error err = ReadHex4(&lo)) return err;
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            } else {
              pos_ = save;  // the second escape stands on its own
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

  // Skips any JSON value (the value of a key this form does not have).
  Error SkipValue(int depth) {
    if (depth > 64) return Fail("nesting too deep");
    SkipSpace();
    if (pos_ >= s_.size()) return Fail("expected a value");
    const char c = s_[pos_];
    if (c == '"') {
      std::string ignored;
      return ReadString(&ignored);
    }
    if (c == '[') return ReadArray([&] { return SkipValue(depth + 1); });
    if (c == '{') return ReadObject([&](const std::string&) { return SkipValue(depth + 1); });
    for (std::string_view word : {"true", "false", "null"}) {
      if (s_.substr(pos_, word.size()) == word) {
        pos_ += word.size();
        return {};
      }
    }
    return ScanNumber();
  }

  std::string_view s_;
  size_t pos_ = 0;
};

}  // namespace

std::string Encode(const PlayUrlList& sources) {
  std::string out;
  out.push_back('[');
  for (int i = 0; i < sources.size(); ++i) {
    if (i > 0) out.push_back(',');
    AppendSource(&out, sources.Get(i));
  }
  out.push_back(']');
  return out;
}

Result<PlayUrlList> Decode(std::string_view text) {
  PlayUrlList list;
  if (text.empty()) return list;
  if (Error err = Reader(text).Read(&list)) return err;
  return list;
}

}  // namespace lr::playurl
