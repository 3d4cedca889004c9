// The IPv4 location database: one file held whole in memory and only read afterwards, so any
// number of threads may search it at once.
//
// Layout (integers unsigned, little-endian, offsets from the start of the file):
//   0: offset of the first index entry (4 bytes)    4: offset of the last index entry (4 bytes)
//   index: 7-byte entries sorted by range start: start address (4), record offset (3)
//   record: end address (4, unused), then the location part (inline texts or redirects)
// Texts are zero-terminated GBK with "|"-separated fields.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/base/result.h"
#include "common/ipparser/res.h"

namespace lr::ipparser {

class Database {
 public:
  // Reads and checks the file. A missing file fails with "ipv4数据库不存在".
  static Result<std::shared_ptr<const Database>> Open(const std::string& path);
  // Checks the header and index of bytes already in memory.
  static Result<std::shared_ptr<const Database>> FromBytes(std::string bytes);

  // Number of index entries.
  uint32_t Count() const { return count_; }

  // Looks an IPv4 address up. Fails with "非法的ip地址" for text that is no IP address, with
  // "只支持ipv4地址" for other IP addresses, and when the record is damaged; no range found is an
  // empty record and no failure.
  Result<Res> Search(std::string_view ip) const;

 private:
  Database(std::string bytes, uint32_t first, uint32_t count)
      : data_(std::move(bytes)), first_(first), count_(count) {}

  uint32_t StartOf(uint32_t entry) const;
  uint32_t RecordOf(uint32_t entry) const;
  // Index entry whose range holds the address.
  uint32_t Find(uint32_t addr) const;
  Result<Res> ReadRecord(uint32_t record_offset) const;

  std::string data_;
  uint32_t first_;
  uint32_t count_;
};

// Reads an address as "a.b.c.d" (or the IPv4-mapped IPv6 form ending in one) into its number.
Result<uint32_t> ParseIPv4(std::string_view ip);

}  // namespace lr::ipparser
