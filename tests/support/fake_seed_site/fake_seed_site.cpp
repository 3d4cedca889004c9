/*
 * Serves film pages and an overview from data the test sets, through a FakeHttpServer. Pages are
 * built per request on connection threads, so the films, total, failures and holds they read are
 * guarded by mu_. The overview is instead a finished text, scripted anew by each SetOverview call
 * and kept under the server's own lock. Requests are read back from the server's record.
 */
#include "tests/support/fake_seed_site/fake_seed_site.h"

#include <cstdlib>

namespace lr::testing {
namespace {

// Escapes quotes and backslashes and passes other bytes on, so UTF-8 text is unchanged; s must
// hold no control characters.
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && Hex(s[i + 1]) >= 0 && Hex(s[i + 2]) >= 0) {
      // "%2F" gives 2 * 16 + 15 = 47, the code of '/'. The step of 2 skips the digits, and the
      // loop skips the '%'.
      out += static_cast<char>(Hex(s[i + 1]) * 16 + Hex(s[i + 2]));
      i += 2;
    } else {
      // A '%' without two hex digits after it also lands here and is kept, so "5%" stays "5%".
      out += s[i];
    }
  }
  return out;
}

}  // namespace

FakeSeedSite::FakeSeedSite() {
  http_.OnRequest("GET", kCollectingPath, [this](const RecordedRequest& req) { return Page(req); });
  http_.OnRequest("POST", kReleasePath, [this](const RecordedRequest&) {
    // This calls back into http_, which works because responders run outside the server's lock.
    ReleasePages();
    return Reply(200);
  });
  // Until a test sets entries, the overview answers 200 with an empty list, not the server's 404.
  SetOverview({});
}

void FakeSeedSite::SetFilms(std::vector<SeedFilm> films) {
  std::lock_guard lock(mu_);
  films_ = std::move(films);
}

void FakeSeedSite::SetTotal(int64_t total) {
  std::lock_guard lock(mu_);
  total_ = total;
}

void FakeSeedSite::FailPageAt(int64_t offset, Reply reply) {
  std::lock_guard lock(mu_);
  failures_[offset] = std::move(reply);
}

void FakeSeedSite::HoldPageAt(int64_t offset) {
  std::lock_guard lock(mu_);
  holds_.insert(offset);
}

void FakeSeedSite::SetOverview(std::vector<SeedOverviewEntry> entries) {
  std::string body = "{\"film_overview_list\":[";
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) body += ',';
    body += "{\"film_category\":" + Quoted(entries[i].category) +
            ",\"film_sub_category\":" + Quoted(entries[i].sub_category) +
            ",\"film_count\":" + Quoted(entries[i].count) + "}";
  }
  body += "]}";
  http_.On("GET", kOverviewPath, Reply(200, body));
}

std::vector<RecordedRequest> FakeSeedSite::CollectingRequests() const {
  return http_.Requests("GET", kCollectingPath);
}

std::vector<RecordedRequest> FakeSeedSite::OverviewRequests() const {
  return http_.Requests("GET", kOverviewPath);
}

std::vector<std::pair<std::string, std::string>> FakeSeedSite::QueryPairs(
    const std::string& query) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t at = 0;
  // The last pair sets amp to size(), so at becomes size() + 1 and the loop ends. An empty query
  // takes one turn and adds nothing.
  while (at <= query.size()) {
    size_t amp = query.find('&', at);
    if (amp == std::string::npos) amp = query.size();
    const std::string pair = query.substr(at, amp - at);
    if (!pair.empty()) {
      const size_t eq = pair.find('=');
      if (eq == std::string::npos) {
        out.emplace_back(Unescape(pair), "");
      } else {
        // Split before decoding, so an escaped '=' or '&' stays part of the text: "a%3Db=c" gives
        // "a=b" and "c". Only the first '=' splits.
        out.emplace_back(Unescape(pair.substr(0, eq)), Unescape(pair.substr(eq + 1)));
      }
    }
    at = amp + 1;
  }
  return out;
}

std::optional<std::string> FakeSeedSite::QueryValue(const std::string& query,
                                                    const std::string& key) {
  for (auto& [k, v] : QueryPairs(query)) {
    if (k == key) return v;
  }
  return std::nullopt;
}

std::string FakeSeedSite::FilmJson(const SeedFilm& f) {
  std::string out = "{\"file_type\":\"m3u8\",\"film_category\":" + Quoted(f.category) +
                    ",\"film_sub_category\":" + Quoted(f.sub_category) +
                    ",\"file_id\":" + Quoted(f.id) + ",\"film_name\":" + Quoted(f.name) +
                    ",\"file_size_byte\":\"1\",\"film_create_time\":\"1\",\"film_update_time\":" +
                    Quoted(f.update_time) + ",\"play_line_list\":[";
  for (size_t i = 0; i < f.lines.size(); ++i) {
    if (i > 0) out += ',';
    // Line ids count from 1, in the order of f.lines.
    out += "{\"play_line_id\":\"" + std::to_string(i + 1) +
           "\",\"play_line_name\":" + Quoted(f.lines[i].first) +
           ",\"play_line_type\":\"m3u8\",\"play_host\":\"h\",\"play_path\":" +
           Quoted(f.lines[i].second) + "}";
  }
  return out + "]}";
}

Reply FakeSeedSite::Page(const RecordedRequest& req) {
  const std::string query = req.Query();
  // Text that is not a number reads as 0; for the limit below that means an empty page.
  const int64_t offset = std::atoll(QueryValue(query, "offset").value_or("0").c_str());
  const int64_t limit = std::atoll(QueryValue(query, "limit").value_or("10").c_str());
  std::lock_guard lock(mu_);
  auto failed = failures_.find(offset);
  // A failure is looked up first, so it wins over a hold at the same offset, unless its own reply
  // is held.
  if (failed != failures_.end()) return failed->second;
  const int64_t total = total_.value_or(static_cast<int64_t>(films_.size()));
  std::string body = "{\"total\":" + std::to_string(total) + ",\"file_list\":[";
  bool first = true;
  // With 25 films, offset 20 and limit 10 give indexes 20 to 24. An offset past the end or below 0
  // gives an empty list.
  for (int64_t i = offset; i >= 0 && i < offset + limit && i < static_cast<int64_t>(films_.size());
       ++i) {
    if (!first) body += ',';
    first = false;
    body += FilmJson(films_[static_cast<size_t>(i)]);
  }
  Reply page(200, body + "]}");
  // The body is already fixed from the films held now. The server does the waiting after this
  // returns, so mu_ is free and other pages can be answered.
  if (holds_.count(offset) != 0) page.Held();
  return page;
}

}  // namespace lr::testing
