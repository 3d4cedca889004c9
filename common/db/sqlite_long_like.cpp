#include "common/db/sqlite_long_like.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace lr::db {
// Named, not anonymous: the compiled pattern below holds its runs.
namespace long_like {

// One character as SQLite reads it: a lead byte and the continuation bytes after it.
uint32_t NextChar(std::string_view s, size_t* at) {
  uint32_t c = static_cast<unsigned char>(s[(*at)++]);
  if (c < 0xC0) return c;
  c &= c >= 0xF0 ? 0x07 : c >= 0xE0 ? 0x0F : 0x1F;
  while (*at < s.size() && (static_cast<unsigned char>(s[*at]) & 0xC0) == 0x80) {
    c = (c << 6) | (static_cast<unsigned char>(s[(*at)++]) & 0x3F);
  }
  return c;
}

uint32_t Fold(uint32_t c) {
  return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

struct Item {
  enum Kind : uint8_t { kChar, kOne, kAny } kind;
  uint32_t c = 0;
};

// The pattern's items, runs of "%" joined; false for a pattern ending in a lone escape, which
// matches nothing.
bool Compile(std::string_view pattern, std::vector<Item>* items) {
  size_t at = 0;
  while (at < pattern.size()) {
    const uint32_t c = NextChar(pattern, &at);
    if (c == '%') {
      if (items->empty() || items->back().kind != Item::kAny) items->push_back({Item::kAny});
    } else if (c == '_') {
      items->push_back({Item::kOne});
    } else if (c == '\\') {
      if (at >= pattern.size()) return false;
      items->push_back({Item::kChar, Fold(NextChar(pattern, &at))});
    } else {
      items->push_back({Item::kChar, Fold(c)});
    }
  }
  return true;
}

bool MatchesAt(const std::vector<Item>& run, const std::vector<uint32_t>& chars, size_t at) {
  if (chars.size() < at || chars.size() - at < run.size()) return false;
  for (size_t i = 0; i < run.size(); ++i) {
    if (run[i].kind == Item::kChar && run[i].c != chars[at + i]) return false;
  }
  return true;
}

constexpr size_t kNowhere = static_cast<size_t>(-1);

// Finds a run of characters and "_"s by shifting bit sets (one bit per place of the run), so
// the time is the text's length times the run's length over 64, whatever the two hold.
class BitFinder {
 public:
  explicit BitFinder(const std::vector<Item>& run) : size_(run.size()), words_((size_ + 63) / 64) {
    one_.assign(words_, 0);
    std::unordered_map<uint32_t, std::vector<uint32_t>> places;
    for (size_t i = 0; i < size_; ++i) {
      if (run[i].kind == Item::kOne) {
        Set(one_, i);
      } else {
        places[run[i].c].push_back(static_cast<uint32_t>(i));
      }
    }
    // A character frequent in the run gets a whole mask (there are at most 64 such), a rare one
    // its list of places.
    for (auto& [c, at] : places) {
      if (at.size() > words_) {
        std::vector<uint64_t>& mask = dense_[c];
        mask = one_;
        for (uint32_t i : at) Set(mask, i);
      } else {
        sparse_[c] = std::move(at);
      }
    }
  }

  // One past the end of the earliest match that starts at from or later and ends by end.
  size_t Find(const std::vector<uint32_t>& chars, size_t from, size_t end) const {
    std::vector<uint64_t> state(words_, 0), shifted(words_);
    for (size_t t = from; t < end; ++t) {
      uint64_t carry = 1;  // a match may start at every place
      for (size_t w = 0; w < words_; ++w) {
        const uint64_t next = state[w] >> 63;
        shifted[w] = (state[w] << 1) | carry;
        carry = next;
      }
      if (auto d = dense_.find(chars[t]); d != dense_.end()) {
        for (size_t w = 0; w < words_; ++w) state[w] = shifted[w] & d->second[w];
      } else {
        for (size_t w = 0; w < words_; ++w) state[w] = shifted[w] & one_[w];
        if (auto s = sparse_.find(chars[t]); s != sparse_.end()) {
          for (uint32_t i : s->second) {
            if (Get(shifted, i)) Set(state, i);
          }
        }
      }
      if (Get(state, size_ - 1)) return t + 1;
    }
    return kNowhere;
  }

 private:
  static void Set(std::vector<uint64_t>& bits, size_t i) {
    bits[i / 64] |= uint64_t{1} << (i % 64);
  }
  static bool Get(const std::vector<uint64_t>& bits, size_t i) {
    return (bits[i / 64] >> (i % 64)) & 1;
  }

  size_t size_;
  size_t words_;
  std::vector<uint64_t> one_;
  std::unordered_map<uint32_t, std::vector<uint64_t>> dense_;
  std::unordered_map<uint32_t, std::vector<uint32_t>> sparse_;
};

// Finds a run of characters alone (the usual keyword) by Knuth-Morris-Pratt: linear in the
// text, whatever it and the run hold.
class TextFinder {
 public:
  explicit TextFinder(const std::vector<Item>& run) : chars_(run.size()), fail_(run.size(), 0) {
    for (size_t i = 0; i < run.size(); ++i) chars_[i] = run[i].c;
    for (size_t i = 1, k = 0; i < chars_.size(); ++i) {
      while (k > 0 && chars_[i] != chars_[k]) k = fail_[k - 1];
      if (chars_[i] == chars_[k]) ++k;
      fail_[i] = k;
    }
  }

  size_t Find(const std::vector<uint32_t>& text, size_t from, size_t end) const {
    size_t q = 0;
    for (size_t t = from; t < end; ++t) {
      while (q > 0 && text[t] != chars_[q]) q = fail_[q - 1];
      if (text[t] == chars_[q]) ++q;
      if (q == chars_.size()) return t + 1;
    }
    return kNowhere;
  }

 private:
  std::vector<uint32_t> chars_;
  std::vector<size_t> fail_;
};

struct Run {
  std::vector<Item> items;
  std::unique_ptr<TextFinder> text;  // a run without "_"
  std::unique_ptr<BitFinder> bits;   // a run with "_"

  size_t Find(const std::vector<uint32_t>& chars, size_t from, size_t end) const {
    return text ? text->Find(chars, from, end) : bits->Find(chars, from, end);
  }
};

}  // namespace long_like

struct SqliteLikePattern::Compiled {
  bool never = false;  // a pattern ending in a lone escape matches nothing
  size_t least = 0;    // characters a match needs at the least
  bool open_start = false;
  bool open_end = false;
  std::vector<long_like::Run> runs;  // the runs between the "%"s
};

SqliteLikePattern::SqliteLikePattern(std::string_view pattern) : c_(new Compiled) {
  std::vector<long_like::Item> items;
  if (!long_like::Compile(pattern, &items)) {
    c_->never = true;
    return;
  }
  for (const long_like::Item& i : items) c_->least += i.kind != long_like::Item::kAny;
  c_->open_start = !items.empty() && items.front().kind == long_like::Item::kAny;
  c_->open_end = !items.empty() && items.back().kind == long_like::Item::kAny;
  c_->runs.emplace_back();
  for (const long_like::Item& i : items) {
    if (i.kind == long_like::Item::kAny) {
      c_->runs.emplace_back();
    } else {
      c_->runs.back().items.push_back(i);
    }
  }
  for (long_like::Run& r : c_->runs) {
    if (r.items.empty()) continue;
    const bool literal = std::all_of(r.items.begin(), r.items.end(), [](const long_like::Item& i) {
      return i.kind == long_like::Item::kChar;
    });
    if (literal) {
      r.text = std::make_unique<long_like::TextFinder>(r.items);
    } else {
      r.bits = std::make_unique<long_like::BitFinder>(r.items);
    }
  }
}

SqliteLikePattern::~SqliteLikePattern() = default;

bool SqliteLikePattern::Match(std::string_view text) const {
  if (c_->never) return false;
  // Each character takes at least a byte.
  if (text.size() < c_->least) return false;
  std::vector<uint32_t> chars;
  chars.reserve(text.size());
  for (size_t at = 0; at < text.size();)
    chars.push_back(long_like::Fold(long_like::NextChar(text, &at)));
  if (chars.size() < c_->least) return false;

  // Each run matched at its earliest place after the one before: the earliest end leaves the
  // most room for the rest.
  const std::vector<long_like::Run>& runs = c_->runs;
  if (runs.size() == 1) {
    return runs[0].items.size() == chars.size() && long_like::MatchesAt(runs[0].items, chars, 0);
  }
  size_t pos = 0, end = chars.size();
  size_t first = 0, last = runs.size();
  if (!c_->open_start) {
    if (!long_like::MatchesAt(runs[0].items, chars, 0)) return false;
    pos = runs[0].items.size();
    first = 1;
  }
  if (!c_->open_end) {
    const std::vector<long_like::Item>& tail = runs.back().items;
    if (chars.size() - pos < tail.size()) return false;
    end = chars.size() - tail.size();
    if (!long_like::MatchesAt(tail, chars, end)) return false;
    last = runs.size() - 1;
  }
  for (size_t r = first; r < last; ++r) {
    if (runs[r].items.empty()) continue;
    const size_t found = runs[r].Find(chars, pos, end);
    if (found == long_like::kNowhere) return false;
    pos = found;
  }
  return true;
}

namespace {

void DeletePattern(void* p) {
  delete static_cast<SqliteLikePattern*>(p);
}

void LongLike(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  // The pattern is compiled at the statement's first row and kept for the others.
  auto* compiled = static_cast<const SqliteLikePattern*>(sqlite3_get_auxdata(ctx, 1));
  if (compiled == nullptr) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int pn = sqlite3_value_bytes(argv[1]);
    const std::string_view pattern = p ? std::string_view(p, static_cast<size_t>(pn)) : "";
    auto* made = new SqliteLikePattern(pattern);
    sqlite3_set_auxdata(ctx, 1, made, &DeletePattern);
    compiled = static_cast<const SqliteLikePattern*>(sqlite3_get_auxdata(ctx, 1));
    if (compiled == nullptr) {
      sqlite3_result_error_nomem(ctx);
      return;
    }
  }
  const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const int tn = sqlite3_value_bytes(argv[0]);
  const std::string_view text = t ? std::string_view(t, static_cast<size_t>(tn)) : "";
  sqlite3_result_int(ctx, compiled->Match(text) ? 1 : 0);
}

}  // namespace

bool SqliteLikeMatch(std::string_view text, std::string_view pattern) {
  return SqliteLikePattern(pattern).Match(text);
}

bool RegisterSqliteLongLike(sqlite3* db) {
  return sqlite3_create_function_v2(db, kSqliteLongLike, 2,
                                    SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                    &LongLike, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace lr::db
