// A seed site on 127.0.0.1 for the collection suites: its collecting list pages the films it
// holds by the request's "offset" and "limit" (10 when absent), its overview answers the
// entries it holds, and every request is recorded.
//
//   lr::testing::FakeSeedSite site;
//   site.SetFilms({{.id = "f1", .name = "片一", .category = "电影", .lines = {{"L", "p1"}}}});
//   site.FailPageAt(100, {500, "down"});         // the page at offset 100 fails
//   site.HoldPageAt(100);                        // ... or waits until site.ReleasePages()
//   ... a source with collect_addr = site.Address() ...
//   auto asked = site.CollectingRequests();       // what came, in order
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fake_http/fake_http_server.h"

namespace lr::testing {

struct SeedFilm {
  std::string id{};
  std::string name{};
  std::string category{};
  std::string sub_category{};
  std::string update_time{};
  std::vector<std::pair<std::string, std::string>> lines{};  // play line name, play path
};

struct SeedOverviewEntry {
  std::string category{};
  std::string sub_category{};
  std::string count{};
};

class FakeSeedSite {
 public:
  static constexpr const char* kCollectingPath = "/api/v1/collect/collecting";
  static constexpr const char* kOverviewPath = "/api/v1/collect/overview";
  // A POST here does what ReleasePages() does, for a case that runs outside the test's process.
  static constexpr const char* kReleasePath = "/test/release";

  FakeSeedSite();

  std::string Address() const { return http_.Address(); }
  FakeHttpServer& Http() { return http_; }

  void SetFilms(std::vector<SeedFilm> films);
  // The total every page reports; unset, the number of films held.
  void SetTotal(int64_t total);
  // The page asked for at this offset answers reply instead.
  void FailPageAt(int64_t offset, Reply reply);
  // The page asked for at this offset is answered once ReleasePages() is called (the client's
  // own time-out may end the exchange first); after that, every page is answered at once.
  void HoldPageAt(int64_t offset);
  void ReleasePages() { http_.Release(); }
  void SetOverview(std::vector<SeedOverviewEntry> entries);

  std::vector<RecordedRequest> CollectingRequests() const;
  std::vector<RecordedRequest> OverviewRequests() const;

  // The query's pairs, values percent-decoded ("+" a space), in order.
  static std::vector<std::pair<std::string, std::string>> QueryPairs(const std::string& query);
  // The first value of a key, or nothing.
  static std::optional<std::string> QueryValue(const std::string& query, const std::string& key);

  // The JSON of one film as a seed site writes it.
  static std::string FilmJson(const SeedFilm& film);

 private:
  Reply Page(const RecordedRequest& req);

  FakeHttpServer http_;
  mutable std::mutex mu_;
  std::vector<SeedFilm> films_;
  std::optional<int64_t> total_;
  std::map<int64_t, Reply> failures_;
  std::set<int64_t> holds_;
};

}  // namespace lr::testing
