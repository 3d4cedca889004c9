/*
 * Turns cron text into one bit mask per field and searches those masks for the next matching local
 * time. Parse expands a shorthand, splits the text on white space into six fields and has
 * ParseField set a bit for each value a field allows. It also notes whether a day field was a bare
 * "*" or "?", because MatchesDay joins the two day masks differently then. Next uses only the
 * finished masks, testing from month down to second and skipping ahead at each miss.
 */
#include "common/cron/schedule.h"

#include <cctype>
#include <charconv>
#include <ctime>
#include <vector>

namespace lr::cron {
namespace {

struct FieldDef {
  const char* name;
  int min, max;
  const char* const* names;  // three-letter names, index 0 = min; or null
};

constexpr const char* kMonthNames[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
constexpr const char* kDayNames[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};

// Day of week allows 7 for Sunday; it is folded onto 0 after parsing.
constexpr FieldDef kFields[] = {
    {"second", 0, 59, nullptr},    {"minute", 0, 59, nullptr},
    {"hour", 0, 23, nullptr},      {"day of month", 1, 31, nullptr},
    {"month", 1, 12, kMonthNames}, {"day of week", 0, 7, kDayNames},
};

lr::Error Fail(std::string_view spec, const FieldDef& f, std::string_view part,
               const std::string& why) {
  return lr::Error::Plain("cron expression \"" + std::string(spec) + "\": " + f.name + " field \"" +
                          std::string(part) + "\": " + why);
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values other than EOF, so each char goes through unsigned
  // char first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A number or, where the field has them, a name.
bool ParseValue(std::string_view text, const FieldDef& f, int* out) {
  if (text.empty()) return false;
  if (f.names != nullptr) {
    const std::string low = Lower(text);
    // Weekdays accept 0 to 7 but have only seven names, so the count drops by one; otherwise the
    // loop would read past the table.
    const int count = f.max - f.min + 1 - (f.names == kDayNames ? 1 : 0);
    for (int i = 0; i < count; ++i) {
      if (low == f.names[i]) {
        *out = f.min + i;
        return true;
      }
    }
  }
  int v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
  *out = v;
  return true;
}

struct ParsedField {
  uint64_t bits = 0;
  bool any = false;
};

lr::Result<ParsedField> ParseField(std::string_view spec, std::string_view text,
                                   const FieldDef& f) {
  ParsedField pf;
  if (text == "*" || text == "?") pf.any = true;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string_view part = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (part.empty()) return Fail(spec, f, text, "empty list item");

    std::string_view range = part;
    int step = 1;
    bool has_step = false;
    if (const size_t slash = part.find('/'); slash != std::string_view::npos) {
      range = part.substr(0, slash);
      const std::string_view step_text = part.substr(slash + 1);
      auto r = std::from_chars(step_text.data(), step_text.data() + step_text.size(), step);
      if (step_text.empty() || r.ec != std::errc() || r.ptr != step_text.data() + step_text.size())
        return Fail(spec, f, part, "step is not a number");
      if (step <= 0) return Fail(spec, f, part, "step must be at least 1");
      has_step = true;
    }

    int lo, hi;
    if (range == "*" || range == "?") {
      lo = f.min;
      // Ends at Saturday, since 7 is a second number for Sunday. The "a/n" case below ends there
      // too: going on to 7 would make "1/2" match Sunday besides 1, 3 and 5.
      hi = f.names == kDayNames ? 6 : f.max;
    } else if (const size_t dash = range.find('-'); dash != std::string_view::npos) {
      if (!ParseValue(range.substr(0, dash), f, &lo) || !ParseValue(range.substr(dash + 1), f, &hi))
        return Fail(spec, f, part, "not a number or name");
    } else {
      if (!ParseValue(range, f, &lo)) return Fail(spec, f, part, "not a number or name");
      // "a/n" runs from a to the end of the field.
      hi = has_step ? (f.names == kDayNames ? 6 : f.max) : lo;
    }
    // from_chars accepts a minus sign, so "1--5" arrives here with hi = -5. This check must come
    // before the shift below, which needs a value from 0 to 63.
    if (lo < f.min || lo > f.max || hi < f.min || hi > f.max) {
      return Fail(spec, f, part,
                  "value out of range " + std::to_string(f.min) + "-" + std::to_string(f.max));
    }
    if (lo > hi) return Fail(spec, f, part, "range start is after its end");
    // v is 64 bits wide so that adding a very large step cannot overflow it. "10-40/15" sets bits
    // 10, 25 and 40.
    for (int64_t v = lo; v <= hi; v += step) pf.bits |= uint64_t{1} << v;

    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (f.names == kDayNames && (pf.bits & (uint64_t{1} << 7))) {
    pf.bits = (pf.bits & ~(uint64_t{1} << 7)) | 1;  // 7 is Sunday too
  }
  return pf;
}

std::string_view Shorthand(std::string_view spec) {
  static constexpr std::pair<const char*, const char*> kTable[] = {
      {"@yearly", "0 0 0 1 1 *"}, {"@annually", "0 0 0 1 1 *"}, {"@monthly", "0 0 0 1 * *"},
      {"@weekly", "0 0 0 * * 0"}, {"@daily", "0 0 0 * * *"},    {"@midnight", "0 0 0 * * *"},
      {"@hourly", "0 0 * * * *"},
  };
  for (const auto& [name, expansion] : kTable) {
    if (spec == name) return expansion;
  }
  return {};
}

bool Has(uint64_t bits, int v) {
  return (bits >> v) & 1;
}

}  // namespace

lr::Result<Schedule> Schedule::Parse(std::string_view spec) {
  std::string_view text = spec;
  if (!text.empty() && text.front() == '@') {
    text = Shorthand(spec);
    if (text.empty())
      return lr::Error::Plain("cron expression \"" + std::string(spec) + "\": unknown shorthand");
  }
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    const size_t begin = i;
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i > begin) fields.push_back(text.substr(begin, i - begin));
  }
  if (fields.size() != 6) {
    return lr::Error::Plain("cron expression \"" + std::string(spec) +
                            "\": expected 6 fields, found " + std::to_string(fields.size()));
  }
  Schedule s;
  s.spec_ = std::string(spec);
  // Same order as kFields, so k picks both the rules and the mask; 3 and 5 are the day fields.
  uint64_t* targets[] = {&s.second_, &s.minute_, &s.hour_, &s.dom_, &s.month_, &s.dow_};
  for (int k = 0; k < 6; ++k) {
    auto pf = ParseField(spec, fields[k], kFields[k]);
    if (!pf.ok()) return pf.TakeError();
    *targets[k] = pf->bits;
    if (k == 3) s.dom_any_ = pf->any;
    if (k == 5) s.dow_any_ = pf->any;
  }
  return s;
}

// "0 0 0 13 * 5" matches every 13th and every Friday. A "*" field has all its bits set, so
// requiring both then leaves the other field to decide.
bool Schedule::MatchesDay(int mday, int wday) const {
  const bool dom = Has(dom_, mday);
  const bool dow = Has(dow_, wday);
  // Classic cron: when both day fields are restricted, either one may match.
  if (dom_any_ || dow_any_) return dom && dow;
  return dom || dow;
}

std::optional<TimePoint> Schedule::Next(TimePoint after) const {
  using std::chrono::seconds;
  // Flooring and adding one second makes the result strictly later: 12:00:00 and 12:00:00.4 both
  // start the search at 12:00:01.
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::floor<seconds>(after)) + 1;
  std::tm tm{};
  localtime_r(&t, &tm);
  const int last_year = tm.tm_year + 5;

  // Moves to the start of a later day (or month) through mktime, which settles day overflow and
  // days whose midnight a clock change skips.
  const auto restart_day = [&](int add_days, bool next_month) {
    if (next_month) {
      tm.tm_mon += 1;
      // With the old day kept, 31 January would become 31 February, which mktime moves into March,
      // and February would be skipped.
      tm.tm_mday = 1;
    } else {
      tm.tm_mday += add_days;
    }
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    // Lets mktime work out whether summer time holds on the new date; the old flag could put the
    // result an hour off.
    tm.tm_isdst = -1;
    t = std::mktime(&tm);
    localtime_r(&t, &tm);
  };
  const auto add_seconds = [&](std::time_t d) {
    // Adds elapsed seconds, not clock time, so t moves forward even where a clock change repeats
    // an hour.
    t += d;
    localtime_r(&t, &tm);
  };

  // Each move returns to the month test, since it may have entered a new day or month. For "0 30 9
  // * * *" from 10:15:21, the hour test adds 2679 seconds to reach 11:00:00, goes on by hours to
  // 09:00:00 the next day, and the minute test then steps to 09:30:00.
  while (tm.tm_year <= last_year) {
    if (!Has(month_, tm.tm_mon + 1)) {
      restart_day(0, true);
      continue;
    }
    if (!MatchesDay(tm.tm_mday, tm.tm_wday)) {
      restart_day(1, false);
      continue;
    }
    if (!Has(hour_, tm.tm_hour)) {
      add_seconds(3600 - tm.tm_min * 60 - tm.tm_sec);
      continue;
    }
    if (!Has(minute_, tm.tm_min)) {
      add_seconds(60 - tm.tm_sec);
      continue;
    }
    if (!Has(second_, tm.tm_sec)) {
      add_seconds(1);
      continue;
    }
    return std::chrono::system_clock::from_time_t(t);
  }
  return std::nullopt;
}

}  // namespace lr::cron
