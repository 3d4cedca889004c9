#include "internal/data/redis_cache.h"

#include <charconv>
#include <utility>

namespace lr::data {
namespace {

// Stored forms: an integer as its decimal text (which INCRBY reads), a text behind a tag no
// decimal text starts with, so that a text "5" stays a text.
constexpr char kTextTag = 's';

std::string Encode(const repo::Cache::Value& v) {
  if (const auto* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
  return kTextTag + std::get<std::string>(v);
}

std::optional<int64_t> ParseInt(std::string_view s) {
  int64_t n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return n;
}

repo::Cache::Value Decode(const std::string& stored) {
  if (!stored.empty() && stored.front() == kTextTag) return stored.substr(1);
  if (auto n = ParseInt(stored)) return *n;
  return stored;  // written by someone else: a text
}

// A value that is not a canonical integer counts as 0 (INCRBY would refuse it); the lifetime
// starts again, or the entry goes at once when it has none left. Returns the new value as text,
// which Lua's numbers could not carry whole.
constexpr char kIncrementScript[] = R"(
local v = redis.call('GET', KEYS[1])
if v and v ~= '0' and not string.match(v, '^%-?[1-9]%d*$') then redis.call('DEL', KEYS[1]) end
redis.call('INCRBY', KEYS[1], ARGV[1])
local n = redis.call('GET', KEYS[1])
if tonumber(ARGV[2]) > 0 then redis.call('PEXPIRE', KEYS[1], ARGV[2]) else redis.call('DEL', KEYS[1]) end
return n
)";

// IncrementBelow in one script: the value found comes back as text; a value that is not a
// canonical integer counts as 0, as in the increment above.
constexpr char kIncrementBelowScript[] = R"(
local v = redis.call('GET', KEYS[1])
if v and v ~= '0' and not string.match(v, '^%-?[1-9]%d*$') then
  redis.call('DEL', KEYS[1])
  v = false
end
if not v then v = '0' end
if tonumber(v) >= tonumber(ARGV[1]) then return v end
redis.call('INCRBY', KEYS[1], 1)
if tonumber(ARGV[2]) > 0 then redis.call('PEXPIRE', KEYS[1], ARGV[2]) else redis.call('DEL', KEYS[1]) end
return v
)";

// DecrementPositive in one script; DECR leaves the lifetime as it is.
constexpr char kDecrementPositiveScript[] = R"(
local v = redis.call('GET', KEYS[1])
if v and string.match(v, '^[1-9]%d*$') and redis.call('DECR', KEYS[1]) == 0 then
  redis.call('DEL', KEYS[1])
end
return 0
)";

// Take in one script: the lifetime left in milliseconds (-1: none), or -2 when nothing was there.
constexpr char kTakeScript[] = R"(
local left = redis.call('PTTL', KEYS[1])
if redis.call('DEL', KEYS[1]) == 0 then return -2 end
return left
)";

const char* SpaceName(repo::KeySpace space) {
  switch (space) {
    case repo::KeySpace::kCaptcha:
      return "captcha:";
    case repo::KeySpace::kLoginFailure:
      return "login_failure:";
    case repo::KeySpace::kAccessToken:
      return "access_token:";
    case repo::KeySpace::kLinkStatus:
      return "link_status:";
    case repo::KeySpace::kHarvestProgress:
      return "harvest_progress:";
  }
  return "other:";
}

Error Unexpected(const redis::Reply& r) {
  return Error::Plain("redis: unexpected reply" + (r.text.empty() ? "" : " " + r.text));
}

}  // namespace

RedisCache::RedisCache(Options options)
    : options_(std::move(options)), pool_(options_.pool), threads_(options_.threads) {}

RedisCache::~RedisCache() {
  threads_.Stop();
}

std::string RedisCache::StoredKey(KeySpace space, std::string_view key) const {
  std::string out = options_.key_prefix + SpaceName(space);
  out.append(key);
  return out;
}

int64_t RedisCache::LifetimeMs(std::optional<Duration> lifetime) const {
  const Duration d = lifetime.value_or(options_.default_lifetime);
  if (d <= Duration::zero()) return 0;
  return std::chrono::ceil<std::chrono::milliseconds>(d).count();
}

Error RedisCache::Set(KeySpace space, std::string_view key, Value value,
                      std::optional<Duration> lifetime) {
  const std::string k = StoredKey(space, key);
  const int64_t ms = LifetimeMs(lifetime);
  if (ms == 0) return Delete(space, key);
  const std::string v = Encode(value), px = std::to_string(ms);
  auto r = pool_.Run({"SET", k, v, "PX", px});
  return r.ok() ? Error() : r.TakeError();
}

Result<bool> RedisCache::Add(KeySpace space, std::string_view key, Value value,
                             std::optional<Duration> lifetime) {
  const std::string k = StoredKey(space, key);
  const int64_t ms = LifetimeMs(lifetime);
  if (ms == 0) {
    // Nothing is kept, but the answer still says whether a live entry was there.
    auto r = pool_.Run({"EXISTS", k});
    if (!r.ok()) return r.TakeError();
    return r->integer == 0;
  }
  const std::string v = Encode(value), px = std::to_string(ms);
  auto r = pool_.Run({"SET", k, v, "PX", px, "NX"});
  if (!r.ok()) return r.TakeError();
  if (r->nil()) return false;
  if (r->kind == redis::Reply::Kind::kStatus) return true;
  return Unexpected(*r);
}

Result<std::optional<RedisCache::Value>> RedisCache::Get(KeySpace space,
                                                         std::string_view key) const {
  auto r = pool_.Run({"GET", StoredKey(space, key)});
  if (!r.ok()) return r.TakeError();
  if (r->nil()) return std::optional<Value>();
  if (r->kind != redis::Reply::Kind::kText) return Unexpected(*r);
  return std::optional<Value>(Decode(r->text));
}

Result<std::optional<int64_t>> RedisCache::GetInt(KeySpace space, std::string_view key) const {
  auto v = Get(space, key);
  if (!v.ok()) return v.TakeError();
  if (!*v) return std::optional<int64_t>();
  if (const auto* n = std::get_if<int64_t>(&**v)) return std::optional<int64_t>(*n);
  return std::optional<int64_t>();
}

Result<std::optional<std::string>> RedisCache::GetText(KeySpace space, std::string_view key) const {
  auto v = Get(space, key);
  if (!v.ok()) return v.TakeError();
  if (!*v) return std::optional<std::string>();
  if (auto* s = std::get_if<std::string>(&**v)) return std::optional<std::string>(std::move(*s));
  return std::optional<std::string>();
}

Error RedisCache::Delete(KeySpace space, std::string_view key) {
  auto r = pool_.Run({"DEL", StoredKey(space, key)});
  return r.ok() ? Error() : r.TakeError();
}

Result<int64_t> RedisCache::Increment(KeySpace space, std::string_view key, int64_t delta,
                                      std::optional<Duration> lifetime) {
  const std::string k = StoredKey(space, key), d = std::to_string(delta),
                    px = std::to_string(LifetimeMs(lifetime));
  auto r = pool_.Run({"EVAL", kIncrementScript, "1", k, d, px});
  if (!r.ok()) return r.TakeError();
  if (r->kind != redis::Reply::Kind::kText) return Unexpected(*r);
  if (auto n = ParseInt(r->text)) return *n;
  return Unexpected(*r);
}

Result<int64_t> RedisCache::IncrementBelow(KeySpace space, std::string_view key, int64_t limit,
                                           std::optional<Duration> lifetime) {
  const std::string k = StoredKey(space, key), l = std::to_string(limit),
                    px = std::to_string(LifetimeMs(lifetime));
  auto r = pool_.Run({"EVAL", kIncrementBelowScript, "1", k, l, px});
  if (!r.ok()) return r.TakeError();
  if (r->kind != redis::Reply::Kind::kText) return Unexpected(*r);
  if (auto n = ParseInt(r->text)) return *n;
  return Unexpected(*r);
}

Error RedisCache::DecrementPositive(KeySpace space, std::string_view key) {
  auto r = pool_.Run({"EVAL", kDecrementPositiveScript, "1", StoredKey(space, key)});
  return r.ok() ? Error() : r.TakeError();
}

Result<std::optional<RedisCache::Duration>> RedisCache::Take(KeySpace space, std::string_view key) {
  auto r = pool_.Run({"EVAL", kTakeScript, "1", StoredKey(space, key)});
  if (!r.ok()) return r.TakeError();
  if (r->kind != redis::Reply::Kind::kInteger) return Unexpected(*r);
  if (r->integer == -2) return std::optional<Duration>();
  // An entry without a lifetime was not put by this cache; it is given the default.
  if (r->integer < 0) return std::optional<Duration>(options_.default_lifetime);
  return std::optional<Duration>(std::chrono::milliseconds(r->integer));
}

}  // namespace lr::data
