#include "internal/util/playurl/play_url_json.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "common/text/escape.h"
#include "common/text/utf8.h"

namespace lr::playurl {
namespace {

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
    text::AppendQuoted(out, ep.name(), text::kHtmlSafe);
  }
  if (!ep.url().empty()) {
    AppendKey(out, &first, "url");
    text::AppendQuoted(out, ep.url(), text::kHtmlSafe);
  }
  if (ep.order() != 0) {
    AppendKey(out, &first, "order");
    AppendInt(out, ep.order());
  }
  if (!ep.seed_mark().empty()) {
    AppendKey(out, &first, "seed_mark");
    text::AppendQuoted(out, ep.seed_mark(), text::kHtmlSafe);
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
    text::AppendQuoted(out, src.name(), text::kHtmlSafe);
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
        const text::Rune r = text::DecodeRune(s_, pos_);
        if (!r.valid) {
          text::AppendUtf8(out, 0xFFFD);
        } else {
          out->append(s_.substr(pos_, r.size));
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
          text::AppendUtf8(out, cp);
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
