/*
 * Converts a list of play sources to JSON text and back. Encode appends the text piece by piece,
 * so the order of the statements in AppendSource and AppendEpisode is the key order of the stored
 * form. Decode drives a Reader whose callbacks fill the messages while the scanner advances, and
 * the first error ends the reading. Fields that Encode leaves out come back as their zero values.
 */
#include "internal/util/playurl/play_url_json.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "common/text/escape.h"
#include "common/text/json_scan.h"
#include "common/text/json_write.h"

namespace lr::playurl {
namespace {

// An episode with only name "1" and url "u" becomes {"name":"1","url":"u"}; one with nothing set
// becomes {}.
void AppendEpisode(std::string* out, const EpUrl& ep) {
  out->push_back('{');
  bool first = true;
  if (!ep.name().empty()) {
    text::AppendJsonKey(out, &first, "name");
    text::AppendQuoted(out, ep.name(), text::kHtmlSafe);
  }
  if (!ep.url().empty()) {
    text::AppendJsonKey(out, &first, "url");
    text::AppendQuoted(out, ep.url(), text::kHtmlSafe);
  }
  if (ep.order() != 0) {
    text::AppendJsonKey(out, &first, "order");
    text::AppendJsonInt(out, ep.order());
  }
  if (!ep.seed_mark().empty()) {
    text::AppendJsonKey(out, &first, "seed_mark");
    text::AppendQuoted(out, ep.seed_mark(), text::kHtmlSafe);
  }
  out->push_back('}');
}

void AppendSource(std::string* out, const PlayUrl& src) {
  out->push_back('{');
  bool first = true;
  if (src.number() != 0) {
    text::AppendJsonKey(out, &first, "number");
    text::AppendJsonInt(out, src.number());
  }
  if (!src.name().empty()) {
    text::AppendJsonKey(out, &first, "name");
    text::AppendQuoted(out, src.name(), text::kHtmlSafe);
  }
  // A source without episodes has no "urls" key at all, rather than an empty array.
  if (!src.urls().empty()) {
    text::AppendJsonKey(out, &first, "urls");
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
  explicit Reader(std::string_view text)
      : scan_(text, {.subject = "play sources", .repair_utf8 = true}) {}

  Error Read(PlayUrlList* out) {
    // Each element is added to the list before it is read, so a failure leaves a partly filled
    // list behind; Decode then returns the error and not the list.
    if (Error err = scan_.Array([&] { return ReadSource(out->Add()); })) return err;
    scan_.SkipSpace();
    if (!scan_.AtEnd()) return scan_.Fail("unexpected text after the list");
    return {};
  }

 private:
  bool EatNull() {
    scan_.SkipSpace();
    return scan_.Word("null");
  }

  Error ReadSource(PlayUrl* src) {
    return scan_.Object([&](const std::string& key) -> Error {
      if (key == "number") return ReadInt([&](int32_t v) { src->set_number(v); });
      if (key == "name") return ReadText(src->mutable_name());
      if (key == "urls") {
        // Clearing first makes a repeated key replace the earlier value instead of adding to it,
        // and makes null mean empty. ReadText and ReadInt reset their targets for the same reason.
        src->clear_urls();
        if (EatNull()) return {};
        return scan_.Array([&] { return ReadEpisode(src->add_urls()); });
      }
      return SkipValue(0);
    });
  }

  Error ReadEpisode(EpUrl* ep) {
    return scan_.Object([&](const std::string& key) -> Error {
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
    scan_.SkipSpace();
    return scan_.String(out);
  }

  template <class Set>
  Error ReadInt(Set&& set) {
    set(0);
    if (EatNull()) return {};
    scan_.SkipSpace();
    // Kept so that a number that scans well but is refused can be reported from its first
    // character, not from behind it.
    const size_t start = scan_.pos();
    auto scanned = scan_.Number("expected a number");
    if (!scanned.ok()) return scanned.TakeError();
    const std::string_view num = *scanned;
    // The check is on the spelling, not the value: 1.0 and 1e3 are refused too.
    if (num.find_first_of(".eE") != std::string_view::npos) {
      scan_.Rewind(start);
      return scan_.Fail("expected a whole number");
    }
    int64_t v = 0;
    // Parsing into 64 bits lets 2147483648 be read and then caught by the range test; still longer
    // numbers fail through ec.
    auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
    if (ec != std::errc() || end != num.data() + num.size() ||
        v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
      scan_.Rewind(start);
      return scan_.Fail("number out of range");
    }
    set(static_cast<int32_t>(v));
    return {};
  }

  // Skips any JSON value (the value of a key this form does not have).
  Error SkipValue(int depth) {
    // Bounds the recursion on nested input: keys start at depth 0, so a value inside 64 arrays or
    // objects is accepted and one inside 65 is refused.
    if (depth > 64) return scan_.Fail("nesting too deep");
    scan_.SkipSpace();
    if (scan_.AtEnd()) return scan_.Fail("expected a value");
    const char c = scan_.Current();
    if (c == '"') {
      std::string ignored;
      return scan_.String(&ignored);
    }
    if (c == '[') return scan_.Array([&] { return SkipValue(depth + 1); });
    if (c == '{') return scan_.Object([&](const std::string&) { return SkipValue(depth + 1); });
    for (std::string_view word : {"true", "false", "null"}) {
      if (scan_.Word(word)) return {};
    }
    // Tried last, so any text that starts no other kind of value fails with the number message.
    auto number = scan_.Number("expected a number");
    return number.ok() ? Error{} : number.TakeError();
  }

  text::JsonScanner scan_;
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
  // The reader insists on an array, so empty text has to be answered before it. Text of white
  // space alone does reach the reader and is refused.
  if (text.empty()) return list;
  if (Error err = Reader(text).Read(&list)) return err;
  return list;
}

}  // namespace lr::playurl
