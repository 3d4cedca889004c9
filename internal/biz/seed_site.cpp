/*
 * Builds request addresses for a seed site, fetches its film lists and overview as JSON, and maps
 * the site's category names to local ones. A SeedUrl is made first, extended by appending
 * parameters, then sent as Text and logged as Logged, which masks the key. CollectFilmList turns
 * failures into API errors, while FetchSeedOverview records an outcome beside the failure for its
 * caller to judge. Both send through the same Get and its limits. CategoryBindMap needs no
 * request: it is filled from binds and then answers look-ups.
 */
#include "internal/biz/seed_site.h"

#include <charconv>
#include <chrono>
#include <utility>

#include "common/encrypt/aes.h"
#include "common/log/log.h"
#include "internal/biz/douban_gateway.h"
#include "internal/util/httpc/exchange.h"
#include "internal/util/timeutil/date.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

constexpr std::string_view kKeyPair = "&key=";

// The one way out to a seed site: time, body size and cancellation come from the caller's limits,
// and special addresses are refused in the exchange itself.
Result<httpc::Response> Get(const std::string& url, const SeedSiteLimits& limits) {
  httpc::Request req;
  req.url = url;
  req.timeout = limits.timeout;
  req.max_body = limits.max_body;
  req.cancel = limits.cancel;
  req.refuse_special_addresses = true;
  return httpc::Exchange(req);
}

// The message starts with the fixed prefix that IsRefusedSeedAddress looks for, so the two must
// change together.
Error Refused(const std::string& address) {
  return xerror::RequestParamErr.ErrWithMsg(std::string(kRefusedSeedAddress) + address);
}

// A failure's text on one line, so that what the far side sent cannot spread over a reply.
std::string OneLine(std::string text) {
  for (char& c : text) {
    // The cast matters where char is signed: bytes of UTF-8 text would be negative there and count
    // as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return text;
}

// Strips the four JSON white-space characters at both ends, so null followed by a newline still
// counts.
bool IsJsonNull(std::string_view body) {
  while (!body.empty() && (body.front() == ' ' || body.front() == '\n' || body.front() == '\r' ||
                           body.front() == '\t')) {
    body.remove_prefix(1);
  }
  while (!body.empty() && (body.back() == ' ' || body.back() == '\n' || body.back() == '\r' ||
                           body.back() == '\t')) {
    body.remove_suffix(1);
  }
  return body == "null";
}

}  // namespace

std::string VideoResourceTypeName(int32_t kind) {
  switch (kind) {
    case 0:
      return "__";
    case 1:
      return "p2p";
    case 2:
      return "mp4";
    case 3:
      return "m3u8";
    default:
      // An unlisted kind goes out as its number, so 7 becomes the text 7.
      return std::to_string(kind);
  }
}

// The key is the current time encrypted with the seed key, so it differs as time passes; a failed
// encryption gives an empty text.
std::string SeedKeyParam(const std::string& seed_key, int64_t now_unix) {
  auto sealed = encrypt::AesEncrypt(std::to_string(now_unix), seed_key);
  if (!sealed.ok()) return "";
  return std::move(*sealed);
}

SeedUrl SeedUrl::Make(const std::string& base, std::string_view path,
                      const std::vector<int32_t>& kinds, const std::string& seed_key) {
  SeedUrl url;
  url.text_ = base;
  url.text_ += path;
  // The parameter is repeated for each kind: 2 and 3 give file_type_list=mp4&file_type_list=m3u8.
  // No separator is written before the first, so path has to end where a parameter can begin.
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (i > 0) url.text_ += '&';
    url.text_ += "file_type_list=";
    url.text_ += VideoResourceTypeName(kinds[i]);
  }
  if (!seed_key.empty()) {
    const std::string key = SeedKeyParam(seed_key, util::NowUnix());
    url.text_ += kKeyPair;
    // The key's place is kept as an offset. It stays right because later additions only append to
    // the text.
    url.key_begin_ = url.text_.size();
    url.key_size_ = key.size();
    url.text_ += key;
  }
  return url;
}

SeedUrl& SeedUrl::Add(std::string_view name, const std::string& value) {
  return AddRaw(name, QueryEscape(value));
}

// Writes the value as given, so it is for values that need no escaping, such as numbers and fixed
// words; other text goes through Add.
SeedUrl& SeedUrl::AddRaw(std::string_view name, std::string_view value) {
  text_ += '&';
  text_ += name;
  text_ += '=';
  text_ += value;
  return *this;
}

std::string SeedUrl::Logged() const {
  if (key_begin_ == std::string::npos) return text_;
  std::string out = text_;
  // Works on a copy, so the address that is sent keeps its real key.
  out.replace(key_begin_, key_size_, "***");
  return out;
}

Result<SeedSiteFilmList> CollectFilmList(const Ctx& ctx, const SeedUrl& url, int64_t offset,
                                         int64_t limit, const SeedSiteLimits& limits) {
  // A copy takes the paging parameters, so the caller can use the same url for the next page.
  SeedUrl full = url;
  full.AddRaw("offset", std::to_string(offset));
  // A limit of 0 asks for 10 films.
  full.AddRaw("limit", std::to_string(limit == 0 ? 10 : limit));
  log::Info(ctx, "msg", "获取种源电影列表请求url: " + full.Logged());
  auto res = Get(full.Text(), limits);
  if (!res.ok()) {
    log::Warn(ctx, "err", res.error());
    // Tested before the general failure: both answers carry the same reason, and only the message
    // prefix tells a refused address apart.
    if (std::string refused = httpc::RefusedAddress(res.error()); !refused.empty()) {
      return Refused(refused);
    }
    return xerror::RequestParamErr.ErrWithMsg("请求种源接口失败 " + OneLine(res.error().message()));
  }
  // The exchange can succeed and still carry a read error for the body, so this is checked before
  // the body is used.
  if (res->read_error) {
    log::Warn(ctx, "err", res->read_error);
    return xerror::SystemErr.ErrWithMsg("解析数据失败");
  }
  log::Info(ctx, "msg", "获取种源电影列表返回数据: " + res->body);
  if (res->status != 200) {
    log::Warn(ctx, "err", "获取种源电影列表返回数据: " + res->body);
    return xerror::RequestErr.ErrWithMsg("种源接口返回状态码：" + std::to_string(res->status));
  }
  auto read = seedjson::DecodeFilmList(res->body);
  if (!read.ok()) {
    log::Warn(ctx, "err", read.error());
    return xerror::SystemErr.ErrWithMsg("解析返回数据失败");
  }
  // A body of plain null is accepted and gives an empty list; any other body that decoded without
  // a value present is an error.
  if (!read->present && !IsJsonNull(res->body)) {
    return xerror::SystemErr.ErrWithMsg("解析返回数据失败");
  }
  return std::move(read->value);
}

// Both parts are needed, since other request failures share the reason; the text after the prefix
// is the address and varies.
bool IsRefusedSeedAddress(const Error& failure) {
  return failure.reason() == xerror::RequestParamErr.reason &&
         std::string_view(failure.message()).starts_with(kRefusedSeedAddress);
}

SeedOverview FetchSeedOverview(const Ctx& ctx, const SeedUrl& url, const SeedSiteLimits& limits) {
  log::Info(ctx, "msg", "GetSourceCategory url: " + url.Logged());
  SeedOverview out;
  auto res = Get(url.Text(), limits);
  if (!res.ok()) {
    if (std::string refused = httpc::RefusedAddress(res.error()); !refused.empty()) {
      log::Warn(ctx, "err", res.error());
      out.outcome = SeedOverview::Outcome::kRefused;
      out.error = Refused(refused);
      return out;
    }
    // The outcome keeps its initial value here, and the transport failure goes along unchanged.
    out.error = res.TakeError();
    return out;
  }
  out.status = res->status;
  // The status is judged before the read error, so a reply other than 200 is reported by its
  // status even if its body could not be read.
  if (res->status != 200) {
    out.outcome = SeedOverview::Outcome::kStatus;
    return out;
  }
  if (res->read_error) {
    out.outcome = SeedOverview::Outcome::kUnreadable;
    out.error = std::move(res->read_error);
    return out;
  }
  auto read = seedjson::DecodeOverview(res->body);
  if (!read.ok()) {
    out.outcome = SeedOverview::Outcome::kUndecodable;
    out.error = read.TakeError();
    return out;
  }
  out.reply = std::move(read->value);
  out.outcome = SeedOverview::Outcome::kOk;
  return out;
}

CategoryBindMap::CategoryBindMap(const std::vector<collectjson::CategoryBind>& binds) {
  for (const auto& b : binds) Add(b);
}

// Binds with an empty origin name are skipped for that level, and a later bind for the same origin
// replaces the earlier one.
void CategoryBindMap::Add(const collectjson::CategoryBind& b) {
  if (!b.origin_category.empty()) {
    categ_[b.origin_category] = {b.site_category_id, b.site_category};
  }
  if (!b.origin_sub_category.empty()) {
    sub_[b.origin_category + b.origin_sub_category] = {b.site_sub_category_id, b.site_sub_category};
  }
}

// Returns 0 for a category that has no bind; CategoryName gives an empty text in the same case.
int64_t CategoryBindMap::Category(const std::string& film_category) const {
  auto it = categ_.find(film_category);
  return it == categ_.end() ? 0 : it->second.id;
}

int64_t CategoryBindMap::SubCategory(const std::string& film_category,
                                     const std::string& film_sub_category) const {
  // The key must be joined in the same order as in Add, or no sub-category would be found.
  auto it = sub_.find(film_category + film_sub_category);
  return it == sub_.end() ? 0 : it->second.id;
}

std::string CategoryBindMap::CategoryName(const std::string& film_category) const {
  auto it = categ_.find(film_category);
  return it == categ_.end() ? std::string() : it->second.name;
}

std::string CategoryBindMap::SubCategoryName(const std::string& film_category,
                                             const std::string& film_sub_category) const {
  auto it = sub_.find(film_category + film_sub_category);
  return it == sub_.end() ? std::string() : it->second.name;
}

// Asks for a single film sorted by update time, newest first, and reads its time. A failed
// request, an empty list and an unreadable time all give 0, so the caller cannot tell them apart.
int64_t NewestFilmUpdateTime(const Ctx& ctx, const std::string& base,
                             const std::vector<int32_t>& kinds, const std::string& seed_key,
                             const SeedSiteLimits& limits) {
  SeedUrl url = SeedUrl::Make(base, kSeedCollectingPath, kinds, seed_key);
  url.AddRaw("order", "update_time").AddRaw("sort", "desc");
  auto page = CollectFilmList(ctx, url, 0, 1, limits);
  if (!page.ok()) {
    log::Warn(ctx, "err", page.error());
    return 0;
  }
  if (page->file_list.empty()) return 0;
  return DecimalOrZero(page->file_list.front().film_update_time);
}

int64_t DecimalOrZero(const std::string& text) {
  int64_t v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  // The whole text must be a number within range: 12a, an empty text, a leading space or plus sign
  // and an overflow give 0, while -5 is read as -5.
  if (ec != std::errc() || p != end) return 0;
  return v;
}

}  // namespace lr::biz
