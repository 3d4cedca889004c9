/*
 * Turns a sorted list of IPv4 ranges into one byte image: an 8-byte header, then texts and records
 * mixed, then an index of 7-byte entries. Build runs a fresh Builder, which appends through Writer
 * and keeps each record's offset, so that the index can be written after the records and the
 * header patched last. Any bad range or text ends the build with an error and no bytes. WriteFile
 * is separate and puts a finished image on disk.
 */
#include "tools/ipdb/builder.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <utility>

#include "common/ipparser/gbk.h"

namespace lr::ipdb {
namespace {

constexpr uint32_t kMaxOffset = 0xFFFFFF;  // record and text pointers are 3 bytes

// Append-only buffer whose size is the offset of the next byte. Numbers go out low byte first on
// any host.
class Writer {
 public:
  uint32_t Size() const { return static_cast<uint32_t>(out_.size()); }
  void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  // 0x123456 goes out as 56 34 12. The top byte of v is dropped without notice, so the caller must
  // keep v within kMaxOffset.
  void U24(uint32_t v) {
    for (int i = 0; i < 3; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void CString(const std::string& s) {
    out_ += s;
    U8(0);
  }
  // Overwrites four bytes that must already be written; it doesn't grow the buffer.
  void PatchU32(uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out_[at + i] = static_cast<char>(v >> (8 * i));
  }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

Result<std::string> Encode(const std::string& utf8, const char* what) {
  auto gbk = lr::ipparser::Utf8ToGbk(utf8);
  if (!gbk) return Error::Plain(std::string(what) + " text has no GBK form: " + utf8);
  // Texts are stored zero-terminated, so a zero inside one would cut it short for a reader.
  if (gbk->find('\0') != std::string::npos) {
    return Error::Plain(std::string(what) + " text holds a zero byte");
  }
  return std::move(*gbk);
}

// A text stored inline must not start with a byte that reads as a pointer mode.
bool StartsLikePointer(const std::string& gbk) {
  return !gbk.empty() && (gbk[0] == 1 || gbk[0] == 2);
}

class Builder {
 public:
  Result<std::string> Run(const std::vector<Range>& ranges) {
    if (ranges.size() < 2) return Error::Plain("a database needs at least two ranges");
    for (size_t i = 0; i < ranges.size(); ++i) {
      if (ranges[i].start > ranges[i].end) return Error::Plain("range starts after its end");
      // Comparing with the previous range is enough, since every earlier one ends lower still.
      // After an end of 10, a start of 10 is refused and 11 accepted; gaps pass.
      if (i > 0 && ranges[i].start <= ranges[i - 1].end) {
        return Error::Plain("ranges overlap or are not sorted by start");
      }
    }
    // These eight bytes also keep offset 0 from ever being a text's position, which leaves 0 free
    // for kEmptyPointer.
    w_.U32(0);  // header, patched once the index is placed
    w_.U32(0);
    std::vector<std::pair<uint32_t, uint32_t>> index;  // start, record offset
    for (const Range& r : ranges) {
      auto at = Record(r);
      if (!at.ok()) return at.TakeError();
      index.emplace_back(r.start, *at);
    }
    uint32_t first = w_.Size();
    for (auto [start, record] : index) {
      w_.U32(start);
      w_.U24(record);
    }
    w_.PatchU32(0, first);
    // The header holds the offsets of the first and last entries, not the end of the index. With
    // three ranges and first at 100, the entries sit at 100, 107 and 114, and the header gets 100
    // and 114.
    w_.PatchU32(4, first + 7 * static_cast<uint32_t>(index.size() - 1));
    return w_.Take();
  }

 private:
  // Writes the range's pointed-to texts, then its record; returns the record's offset.
  Result<uint32_t> Record(const Range& r) {
    auto country = Encode(r.country, "country");
    if (!country.ok()) return country.TakeError();
    auto area = Encode(r.area, "area");
    if (!area.ok()) return area.TakeError();
    if (r.area_layout == AreaLayout::kEmptyPointer && !area->empty()) {
      return Error::Plain("an empty area pointer needs an empty area text");
    }
    if (r.area_layout == AreaLayout::kInline && StartsLikePointer(*area)) {
      return Error::Plain("area text starts with a pointer byte");
    }
    // Only these two layouts put the country text where a mode byte could stand. Behind a mode-2
    // pointer its first byte doesn't matter.
    bool country_inline = r.layout == Layout::kInline || r.layout == Layout::kRecordPointer;
    if (country_inline && StartsLikePointer(*country)) {
      return Error::Plain("country text starts with a pointer byte");
    }

    // Texts that the record points to come first, so their offsets are known.
    uint32_t area_text = 0;
    if (r.area_layout == AreaLayout::kPointer1 || r.area_layout == AreaLayout::kPointer2) {
      area_text = Text(*area);
    }
    uint32_t country_text = 0;
    if (r.layout == Layout::kCountryPointer || r.layout == Layout::kRecordPointerCountryPointer) {
      country_text = Text(*country);
    }
    uint32_t block = 0;
    if (r.layout == Layout::kRecordPointer || r.layout == Layout::kRecordPointerCountryPointer) {
      // The block carries no end address; that stays in the record, which points here.
      block = w_.Size();
      if (r.layout == Layout::kRecordPointer) {
        w_.CString(*country);
      } else {
        w_.U8(2);
        w_.U24(country_text);
      }
      AreaPart(r.area_layout, *area, area_text);
    }

    // Taken after the texts and the block, so the index points at the end address that opens the
    // record. The start address is kept in the index alone.
    uint32_t record = w_.Size();
    w_.U32(r.end);
    switch (r.layout) {
      case Layout::kInline:
        w_.CString(*country);
        AreaPart(r.area_layout, *area, area_text);
        break;
      case Layout::kCountryPointer:
        w_.U8(2);
        w_.U24(country_text);
        AreaPart(r.area_layout, *area, area_text);
        break;
      case Layout::kRecordPointer:
      case Layout::kRecordPointerCountryPointer:
        w_.U8(1);
        w_.U24(block);
        break;
    }
    // Checked after each record: a size within the limit means every offset handed out so far fits
    // in three bytes. If one was cut, the size is over the limit too and the whole build fails.
    // The index may lie beyond the limit, as the header's offsets have four bytes.
    if (w_.Size() > kMaxOffset) return Error::Plain("database exceeds 16 MiB of records");
    return record;
  }

  void AreaPart(AreaLayout layout, const std::string& area, uint32_t area_text) {
    // area_text is used by the two pointer layouts alone, for which Record has already stored the
    // text.
    switch (layout) {
      case AreaLayout::kInline:
        w_.CString(area);
        break;
      case AreaLayout::kPointer1:
      case AreaLayout::kPointer2:
        w_.U8(layout == AreaLayout::kPointer1 ? 1 : 2);
        w_.U24(area_text);
        break;
      case AreaLayout::kEmptyPointer:
        w_.U8(2);
        w_.U24(0);
        break;
    }
  }

  // Offset of the zero-terminated text, written on first use.
  uint32_t Text(const std::string& gbk) {
    // Keyed by the GBK bytes and shared by countries and areas, so equal texts get one offset
    // whichever field they come from. Inline texts are not entered here.
    auto it = texts_.find(gbk);
    if (it != texts_.end()) return it->second;
    uint32_t at = w_.Size();
    w_.CString(gbk);
    texts_.emplace(gbk, at);
    return at;
  }

  Writer w_;
  std::map<std::string, uint32_t> texts_;
};

// Both addresses must be valid, as the results of Ip are dereferenced unchecked.
Range Named(const char* from, const char* to, std::string country, std::string area = "*") {
  return Range{*Ip(from), *Ip(to), std::move(country), std::move(area)};
}

}  // namespace

Result<std::string> Build(const std::vector<Range>& ranges) {
  return Builder().Run(ranges);
}

Error WriteFile(const std::string& path, const std::string& bytes) {
  // The temporary file sits in the target's folder, so the rename stays on one file system and
  // replaces an old file in a single step.
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return Error::Plain("create " + tmp + ": " + std::strerror(errno));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      std::remove(tmp.c_str());
      return Error::Plain("write " + tmp + ": " + std::strerror(errno));
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    // Built before the removal, which may change errno.
    Error err = Error::Plain("rename " + tmp + ": " + std::strerror(errno));
    std::remove(tmp.c_str());
    return err;
  }
  return Error();
}

Result<uint32_t> Ip(const std::string& dotted) {
  in_addr a{};
  if (inet_pton(AF_INET, dotted.c_str(), &a) != 1) {
    return Error::Plain("not an IPv4 address: " + dotted);
  }
  return static_cast<uint32_t>(ntohl(a.s_addr));
}

std::vector<Range> DefaultRanges() {
  const std::string unknown = "*|*|*|*|*|*";
  const std::string reserved = "*|保留地址|Reserved|*|*|*";
  const std::string lan = "*|局域网|Private network|*|*|*";
  // Each entry starts one address after the previous one ends. Keep that when adding a range by
  // splitting its neighbour: Build refuses an overlap but lets a gap through.
  std::vector<Range> r = {
      Named("0.0.0.0", "0.255.255.255", reserved),
      Named("1.0.0.0", "1.1.0.255", unknown),
      Named("1.1.1.0", "1.1.1.255", "大洋洲|澳大利亚|Australia|AU|*|*"),
      Named("1.1.2.0", "8.8.7.255", unknown),
      Named("8.8.8.0", "8.8.8.255", "北美洲|美国|United States|US|*|*",
            "加利福尼亚州|山景城|*|*|*|*|37.39|-122.08"),
      Named("8.8.9.0", "9.255.255.255", unknown),
      Named("10.0.0.0", "10.255.255.255", lan),
      Named("11.0.0.0", "114.114.113.255", unknown),
      Named("114.114.114.0", "114.114.114.255", "亚洲|中国|China|CN|*|*",
            "江苏省|南京市|*|320000|320100|*|32.06|118.80"),
      Named("114.114.115.0", "126.255.255.255", unknown),
      Named("127.0.0.0", "127.255.255.255", "*|本机地址|Loopback|*|*|*"),
      Named("128.0.0.0", "169.253.255.255", unknown),
      Named("169.254.0.0", "169.254.255.255", lan),
      Named("169.255.0.0", "172.15.255.255", unknown),
      Named("172.16.0.0", "172.31.255.255", lan),
      Named("172.32.0.0", "192.167.255.255", unknown),
      Named("192.168.0.0", "192.168.255.255", lan),
      Named("192.169.0.0", "223.5.4.255", unknown),
      Named("223.5.5.0", "223.5.5.255", "亚洲|中国|China|CN|*|*",
            "浙江省|杭州市|*|330000|330100|*|30.27|120.15"),
      Named("223.5.6.0", "223.255.255.255", unknown),
      Named("224.0.0.0", "239.255.255.255", "*|组播地址|Multicast|*|*|*"),
      Named("240.0.0.0", "255.255.255.255", reserved),
  };
  // Shared texts are pointed to, as in the databases found in the field.
  for (Range& range : r) {
    // The area stays inline, so such a record takes 10 bytes: 4 for the end address, 4 for mode
    // and pointer, 2 for "*" and its zero.
    if (range.country == unknown || range.country == lan || range.country == reserved) {
      range.layout = Layout::kCountryPointer;
    }
  }
  return r;
}

}  // namespace lr::ipdb
