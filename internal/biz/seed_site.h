// The seed-site client: the overview and collecting addresses of a collection source, one page
// of films, and the binding maps that turn a seed category into the site's category ids. Each
// exchange runs on a client of its own, bounded as a whole by the limits' time-out.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/util/collectjson/collect_lists.h"
#include "internal/util/seedjson/seed_replies.h"

namespace lr::biz {

// What a seed site's replies carry (keys in any letter case, unknown keys ignored).
using seedjson::SeedFilmOverview;
using seedjson::SeedOverviewReply;
using seedjson::SeedSiteFilm;
using seedjson::SeedSiteFilmList;
using seedjson::SeedSitePlayLine;

struct SeedSiteLimits {
  std::chrono::milliseconds timeout{5000};  // the whole exchange, body included
  // A longer reply body fails as unreadable.
  size_t max_body = size_t{32} << 20;
  // When set and raised, an exchange is abandoned (a stopping process); optional.
  const std::atomic<bool>* cancel = nullptr;
};

inline constexpr std::string_view kSeedOverviewPath = "/api/v1/collect/overview?";
inline constexpr std::string_view kSeedCollectingPath = "/api/v1/collect/collecting?";

// The value name a seed site knows a play-file kind by ("__", "p2p", "mp4", "m3u8"); a number
// without a name is its decimal text.
std::string VideoResourceTypeName(int32_t kind);

// The key parameter's value: the decimal Unix seconds now sealed under the seed key; empty when
// the key is not 16, 24 or 32 bytes long.
std::string SeedKeyParam(const std::string& seed_key, int64_t now_unix);

// A request address under construction. The key parameter's value is a secret: Logged() shows
// it as "***".
class SeedUrl {
 public:
  // base + path + the kind pairs joined by "&" + "&key=" and a fresh key value when seed_key
  // is not empty.
  static SeedUrl Make(const std::string& base, std::string_view path,
                      const std::vector<int32_t>& kinds, const std::string& seed_key);

  // "&" name "=" the value escaped as a URL query component.
  SeedUrl& Add(std::string_view name, const std::string& value);
  // "&" name "=" value, written as given (numbers, fixed keys).
  SeedUrl& AddRaw(std::string_view name, std::string_view value);

  const std::string& Text() const { return text_; }
  std::string Logged() const;

 private:
  std::string text_;
  size_t key_begin_ = std::string::npos;  // where the key value starts in text_
  size_t key_size_ = 0;
};

// Seed-site requests never connect to a link-local, unspecified or multicast address (the
// address connected to is checked, whatever name or number the source's address gave): such a
// request fails with RequestParamErr, this text and the address.
inline constexpr std::string_view kRefusedSeedAddress = "种源地址不允许访问：";
bool IsRefusedSeedAddress(const Error& failure);

// One page of films: the address with "&offset=" and "&limit=" (0 asks for 10) appended.
// Transport failure: RequestParamErr "请求种源接口失败 <why>", or the refusal above; unreadable
// body: SystemErr "解析数据失败"; a 200 body that does not decode: SystemErr "解析返回数据失败" (a
// JSON null is an empty page); any other status: RequestErr "种源接口返回状态码：<status>" (the
// body, the far side's text, is only logged).
Result<SeedSiteFilmList> CollectFilmList(const Ctx& ctx, const SeedUrl& url, int64_t offset,
                                         int64_t limit, const SeedSiteLimits& limits);

// What an overview request came back with; the callers word the failures themselves.
struct SeedOverview {
  enum class Outcome { kRefused, kTransport, kStatus, kUnreadable, kUndecodable, kOk };
  Outcome outcome = Outcome::kTransport;
  long status = 0;
  Error error;  // the refusal (as CollectFilmList words it), transport, read or decoding failure
  SeedOverviewReply reply;
};
// Logs "GetSourceCategory url: <address>" and sends the overview request.
SeedOverview FetchSeedOverview(const Ctx& ctx, const SeedUrl& url, const SeedSiteLimits& limits);

// A source's bindings as lookups: seed category to site category id, and seed category joined
// to seed sub-category (no separator) to site sub-category id; a later binding of the same key
// wins and an absent key is 0 (unbound).
class CategoryBindMap {
 public:
  explicit CategoryBindMap(const std::vector<collectjson::CategoryBind>& binds = {});
  int64_t Category(const std::string& film_category) const;
  int64_t SubCategory(const std::string& film_category, const std::string& film_sub_category) const;
  // The same keys to the bound names.
  std::string CategoryName(const std::string& film_category) const;
  std::string SubCategoryName(const std::string& film_category,
                              const std::string& film_sub_category) const;

 private:
  struct Bound {
    int64_t id = 0;
    std::string name;
  };
  void Add(const collectjson::CategoryBind& b);
  std::unordered_map<std::string, Bound> categ_;
  std::unordered_map<std::string, Bound> sub_;
};

// A listed source's newest film's update time: one collecting request with the order keys,
// offset 0 and limit 1; 0 when it fails (logged), brings no film or the time is no number.
int64_t NewestFilmUpdateTime(const Ctx& ctx, const std::string& base,
                             const std::vector<int32_t>& kinds, const std::string& seed_key,
                             const SeedSiteLimits& limits);

// The decimal value of the whole text, or 0.
int64_t DecimalOrZero(const std::string& text);

}  // namespace lr::biz
