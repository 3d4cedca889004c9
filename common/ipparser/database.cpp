/*
 * Loads a location file into memory, checks its header and index once, and answers address lookups
 * from it. A search turns the address into a number, finds its range by binary search over the
 * index, then follows the record's redirects to a country text and an area text, which are decoded
 * and split into fields. Index reads rely on the checks made in FromBytes. Record and text offsets
 * are not covered there, so ReadRecord tests each read as it goes.
 */
#include "common/ipparser/database.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "common/ipparser/gbk.h"

namespace lr::ipparser {
namespace {

constexpr uint32_t kEntrySize = 7;
constexpr uint8_t kRedirectRecord = 1;   // the whole location part lives elsewhere
constexpr uint8_t kRedirectCountry = 2;  // only the country text lives elsewhere

Error Invalid(const std::string& why) {
  return Error::Plain("ipv4数据库文件无效: " + why);
}
Error Damaged() {
  return Error::Plain("ipv4数据库记录损坏");
}

// Bounds-checked reads over the file's bytes.
class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}

  std::optional<uint8_t> U8(uint64_t off) const {
    if (off >= data_.size()) return std::nullopt;
    return static_cast<uint8_t>(data_[off]);
  }
  std::optional<uint32_t> U24(uint64_t off) const { return Le(off, 3); }
  std::optional<uint32_t> U32(uint64_t off) const { return Le(off, 4); }

  // Bytes up to the next zero byte; none when the file ends first.
  std::optional<std::string_view> CString(uint64_t off) const {
    if (off >= data_.size()) return std::nullopt;
    size_t end = data_.find('\0', off);
    if (end == std::string_view::npos) return std::nullopt;
    return data_.substr(off, end - off);
  }

 private:
  // Builds the number from the highest byte down: bytes 01 02 03 give 0x030201. The 64-bit offset
  // keeps off + n from wrapping for the 32-bit file offsets used here.
  std::optional<uint32_t> Le(uint64_t off, int n) const {
    if (off + n > data_.size()) return std::nullopt;
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(data_[off + i]);
    return v;
  }
  std::string_view data_;
};

// Returns exactly max_fields entries, so callers may index them without checks. Missing fields
// become empty, text past the last wanted one is dropped, and a lone "*" counts as empty: "a|*|c"
// with a maximum of 4 gives "a", "", "c", "".
std::vector<std::string> SplitFields(const std::string& text, size_t max_fields) {
  std::vector<std::string> fields;
  size_t pos = 0;
  while (fields.size() < max_fields) {
    size_t bar = text.find('|', pos);
    std::string field = text.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos);
    fields.push_back(field == "*" ? std::string() : std::move(field));
    if (bar == std::string::npos) break;
    pos = bar + 1;
  }
  fields.resize(max_fields);
  return fields;
}

// A text that is not valid GBK becomes empty instead of failing the lookup, which leaves its
// fields empty.
std::string Decode(std::string_view gbk) {
  return GbkToUtf8(gbk).value_or(std::string());
}

}  // namespace

Result<uint32_t> ParseIPv4(std::string_view ip) {
  // inet_pton needs a zero-terminated text, which a string_view does not promise.
  std::string text(ip);
  in_addr v4{};
  in6_addr v6{};
  bool is_v4 = inet_pton(AF_INET, text.c_str(), &v4) == 1;
  bool is_v6 = !is_v4 && inet_pton(AF_INET6, text.c_str(), &v6) == 1;
  if (!is_v4 && !is_v6) return Error::Plain("非法的ip地址");
  if (std::count(text.begin(), text.end(), '.') != 3) return Error::Plain("只支持ipv4地址");
  if (is_v4) return static_cast<uint32_t>(ntohl(v4.s_addr));
  static constexpr uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::memcmp(v6.s6_addr, kMappedPrefix, sizeof kMappedPrefix) != 0) {
    return Error::Plain("只支持ipv4地址");
  }
  const uint8_t* b = v6.s6_addr + 12;
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

Result<std::shared_ptr<const Database>> Database::Open(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return Error::Plain("ipv4数据库不存在");
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error::Plain("open " + path + ": " + std::strerror(errno));
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) return Error::Plain("read " + path + ": " + std::strerror(errno));
  return FromBytes(std::move(buf).str());
}

Result<std::shared_ptr<const Database>> Database::FromBytes(std::string bytes) {
  Reader r(bytes);
  auto first = r.U32(0), last = r.U32(4);
  if (!first || !last) return Invalid("shorter than its 8-byte header");
  if (*first < 8 || *last < *first) return Invalid("index offsets out of order");
  if ((*last - *first) % kEntrySize != 0) return Invalid("index size is not a multiple of 7");
  if (*last == *first) return Invalid("index holds a single entry");
  // The last offset names the start of an entry, so that entry's own 7 bytes must fit as well.
  // StartOf and RecordOf dereference their reads unchecked on the strength of this test; the
  // 64-bit sum cannot wrap.
  if (uint64_t{*last} + kEntrySize > bytes.size()) return Invalid("index runs past the end");
  // Both offsets name entry starts, hence the + 1: offsets 8 and 22 give 14 / 7 + 1 = 3 entries.
  uint32_t count = (*last - *first) / kEntrySize + 1;
  // The reader r views bytes, so it must not be used once they are moved.
  return std::shared_ptr<const Database>(new Database(std::move(bytes), *first, count));
}

uint32_t Database::StartOf(uint32_t entry) const {
  return *Reader(data_).U32(uint64_t{first_} + uint64_t{entry} * kEntrySize);
}

uint32_t Database::RecordOf(uint32_t entry) const {
  return *Reader(data_).U24(uint64_t{first_} + uint64_t{entry} * kEntrySize + 4);
}

uint32_t Database::Find(uint32_t addr) const {
  // Last entry whose start is at or below the address; an address below every start falls into
  // the first range. The index was bounds-checked when the file was loaded.
  uint32_t lo = 0, hi = count_;  // answer in [lo, hi)
  // With starts 0, 10, 20 and address 15, mid 1 moves lo to 1, mid 2 moves hi to 2, and entry 1 is
  // the answer.
  while (hi - lo > 1) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (StartOf(mid) <= addr) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

Result<Res> Database::Search(std::string_view ip) const {
  auto addr = ParseIPv4(ip);
  if (!addr.ok()) return addr.TakeError();
  auto res = ReadRecord(RecordOf(Find(*addr)));
  if (!res.ok()) return res;
  // Keeps the address as the caller wrote it, including a mapped IPv6 form.
  res->ip = std::string(ip);
  return res;
}

Result<Res> Database::ReadRecord(uint32_t record_offset) const {
  Reader r(data_);
  // Steps over the 4-byte end address. The byte at p is either a redirect mode or already the
  // first byte of an inline country text.
  uint64_t p = uint64_t{record_offset} + 4;
  auto mode = r.U8(p);
  if (!mode) return Damaged();

  uint64_t country_at = p;          // where the country text starts
  std::optional<uint64_t> area_at;  // where the area part starts, when a pointer fixes it
  if (*mode == kRedirectRecord) {
    auto x = r.U24(p + 1);
    if (!x) return Damaged();
    auto inner = r.U8(*x);
    if (!inner) return Damaged();
    if (*inner == kRedirectCountry) {
      auto c = r.U24(uint64_t{*x} + 1);
      if (!c) return Damaged();
      country_at = *c;
      // The inner redirect takes 4 bytes, one of mode and three of offset, and the area part
      // follows it rather than the distant country text.
      area_at = uint64_t{*x} + 4;
    } else {
      country_at = *x;
    }
  } else if (*mode == kRedirectCountry) {
    auto c = r.U24(p + 1);
    if (!c) return Damaged();
    country_at = *c;
    area_at = p + 4;
  }
  auto country = r.CString(country_at);
  if (!country) return Damaged();
  // Without a country redirect the area starts right after the country's terminating zero, which
  // is known only now that the text has been read.
  if (!area_at) area_at = country_at + country->size() + 1;

  std::string_view area;
  auto area_mode = r.U8(*area_at);
  if (!area_mode) return Damaged();
  if (*area_mode == kRedirectRecord || *area_mode == kRedirectCountry) {
    auto a = r.U24(*area_at + 1);
    if (!a) return Damaged();
    // In the area part both modes mean a pointer to the text. A zero pointer stands for no area
    // and leaves its eight fields empty.
    if (*a != 0) {
      auto text = r.CString(*a);
      if (!text) return Damaged();
      area = *text;
    }
  } else {
    auto text = r.CString(*area_at);
    if (!text) return Damaged();
    area = *text;
  }

  auto c = SplitFields(Decode(*country), 6);
  auto a = SplitFields(Decode(area), 8);
  Res res;
  res.continent = std::move(c[0]);
  res.country_cn = std::move(c[1]);
  res.country_en = std::move(c[2]);
  res.country_code = std::move(c[3]);
  res.region_code = std::move(c[4]);
  res.telecom_operator = std::move(c[5]);
  res.province = std::move(a[0]);
  res.city = std::move(a[1]);
  res.district = std::move(a[2]);
  res.admin_code_level1 = std::move(a[3]);
  res.admin_code_level2 = std::move(a[4]);
  res.admin_code_level3 = std::move(a[5]);
  res.lat = std::move(a[6]);
  res.lng = std::move(a[7]);
  return res;
}

}  // namespace lr::ipparser
