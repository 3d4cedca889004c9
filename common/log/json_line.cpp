/*
 * Turns values, times and call sites into text and joins them into one JSON object. Key writes the
 * comma, the quoted name and the colon, and the adding methods call it before their value, which
 * keeps separators right. Finish closes the object and moves the buffer out, so it must be the
 * last call on a builder.
 */
#include "common/log/json_line.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "common/log/clip.h"
#include "common/text/escape.h"

namespace lr::log {
namespace {

// JSON has no number for NaN or the infinities, so they are written as quoted texts.
void AppendDouble(std::string& out, double d) {
  if (std::isnan(d)) {
    out += "\"NaN\"";
    return;
  }
  if (std::isinf(d)) {
    out += d > 0 ? "\"+Inf\"" : "\"-Inf\"";
    return;
  }
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  out.append(buf, r.ptr);
}

template <class I>
void AppendInt(std::string& out, I v) {
  // The longest 64-bit integers take 20 characters, so the conversion cannot run out of room.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

std::tm Local(std::chrono::system_clock::time_point t, std::time_t* secs = nullptr) {
  // Rounded down first, because to_time_t itself may either round or truncate.
  const std::time_t s =
      std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(t));
  std::tm tm{};
  localtime_r(&s, &tm);
  if (secs) *secs = s;
  return tm;
}

}  // namespace

std::string KeyText(const Value& v) {
  struct Visitor {
    std::string operator()(std::nullptr_t) const { return "null"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(uint64_t u) const { return std::to_string(u); }
    std::string operator()(double d) const {
      std::string s;
      AppendDouble(s, d);
      // Strips the quotes AppendDouble puts around NaN and the infinities, since Key quotes the
      // text itself.
      if (!s.empty() && s.front() == '"') s = s.substr(1, s.size() - 2);
      return s;
    }
    std::string operator()(const std::string& s) const { return s; }
  };
  return std::visit(Visitor{}, v);
}

std::string CallerText(const std::source_location& loc) {
  std::string_view path = loc.file_name();
  size_t cut = path.rfind('/');
  // "/src/data/video.cpp" becomes "data/video.cpp"; a path with fewer than two slashes stays
  // whole. The test for cut > 0 keeps cut - 1 from wrapping.
  if (cut != std::string_view::npos && cut > 0) {
    const size_t prev = path.rfind('/', cut - 1);
    if (prev != std::string_view::npos) path.remove_prefix(prev + 1);
  }
  std::string out(path);
  out.push_back(':');
  out += std::to_string(loc.line());
  return out;
}

std::string LocalDateTime(std::chrono::system_clock::time_point t) {
  const std::tm tm = Local(t);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

std::string LocalRfc3339(std::chrono::system_clock::time_point t) {
  const std::tm tm = Local(t);
  char buf[48];
  size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  long off = tm.tm_gmtoff;
  if (off == 0) {
    std::snprintf(buf + n, sizeof buf - n, "Z");
  } else {
    const char sign = off < 0 ? '-' : '+';
    // The sign goes before the division, or both parts would print their own minus: -12600 seconds
    // gives "-03:30".
    if (off < 0) off = -off;
    std::snprintf(buf + n, sizeof buf - n, "%c%02ld:%02ld", sign, off / 3600, (off % 3600) / 60);
  }
  return buf;
}

void JsonLine::Key(std::string_view key) {
  if (!first_) out_.push_back(',');
  first_ = false;
  text::AppendQuoted(&out_, key, text::kLogLine);
  out_.push_back(':');
}

void JsonLine::AddString(std::string_view key, std::string_view value) {
  Key(key);
  text::AppendQuoted(&out_, value, text::kLogLine);
}

void JsonLine::Add(std::string_view key, const Value& value) {
  Key(key);
  struct Visitor {
    std::string& out;
    void operator()(std::nullptr_t) const { out += "null"; }
    void operator()(bool b) const { out += b ? "true" : "false"; }
    void operator()(int64_t i) const { AppendInt(out, i); }
    void operator()(uint64_t u) const { AppendInt(out, u); }
    void operator()(double d) const { AppendDouble(out, d); }
    void operator()(const std::string& s) const {
      // The limit counts bytes before quoting, and the clip marker comes on top of it.
      if (s.size() > kLineValueMax) {
        text::AppendQuoted(&out, Clip(s, kLineValueMax), text::kLogLine);
      } else {
        text::AppendQuoted(&out, s, text::kLogLine);
      }
    }
  };
  std::visit(Visitor{out_}, value);
}

void JsonLine::AddPairs(const Values& kv) {
  for (size_t i = 0; i < kv.size(); i += 2) {
    const std::string key = KeyText(kv[i]);
    if (i + 1 < kv.size()) {
      Add(key, kv[i + 1]);
    } else {
      AddString(key, "");
    }
  }
}

std::string JsonLine::Finish() && {
  out_.push_back('}');
  return std::move(out_);
}

}  // namespace lr::log
