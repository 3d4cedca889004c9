/*
 * Turns a task's stored time and date texts into a cron expression, parsing each text to integers
 * and printing those integers again. ReadTaskTime yields the TimeOfDay that TaskCronExpression
 * takes, and TaskCronExpression calls ReadDayList for the rules that use the date list. A bad time
 * comes back as an empty optional, while a bad date list or rule comes back as an Error quoting
 * it.
 */
#include "internal/biz/collect_task_schedule.h"

#include <cctype>
#include <string>

namespace lr::biz {
namespace {

bool IsDigit(char c) {
  // The cast matters: a negative char, such as a UTF-8 byte where char is signed, is undefined
  // behaviour for std::isdigit.
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Reads exactly `width` digits (or one or two when width is 0) at `pos`.
std::optional<int> Digits(std::string_view s, size_t& pos, size_t width) {
  size_t n = 0;
  int v = 0;
  const size_t max = width == 0 ? 2 : width;
  while (pos + n < s.size() && n < max && IsDigit(s[pos + n])) {
    v = v * 10 + (s[pos + n] - '0');
    ++n;
  }
  if (n == 0 || (width != 0 && n != width)) return std::nullopt;
  // A third hour digit is no time of day.
  if (width == 0 && pos + n < s.size() && IsDigit(s[pos + n])) return std::nullopt;
  // pos moves only on success, so after a failed read it still points at the start of the number.
  pos += n;
  return v;
}

Error DateFail(std::string_view list, std::string_view why) {
  return Error::Plain("collection task date list \"" + std::string(list) +
                      "\": " + std::string(why));
}

// A number of one to two digits in [lo, hi].
std::optional<int> DayNumber(std::string_view text, int lo, int hi) {
  // Two characters at most keep v below 100, so it can't overflow before the range check.
  if (text.empty() || text.size() > 2) return std::nullopt;
  int v = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

}  // namespace

std::optional<TimeOfDay> ReadTaskTime(std::string_view item) {
  size_t pos = 0;
  TimeOfDay t;
  auto h = Digits(item, pos, 0);
  // The size check must come before item[pos++], which reads the separator and steps past it.
  if (!h || *h > 23 || pos >= item.size() || item[pos++] != ':') return std::nullopt;
  auto m = Digits(item, pos, 2);
  if (!m || *m > 59 || pos >= item.size() || item[pos++] != ':') return std::nullopt;
  auto s = Digits(item, pos, 2);
  if (!s || *s > 59) return std::nullopt;
  if (pos < item.size()) {
    // A separator needs at least one digit after it: "9:05:30.2" reads as 9, 5, 30, but "9:05:30."
    // is refused.
    if ((item[pos] != '.' && item[pos] != ',') || pos + 1 >= item.size()) return std::nullopt;
    for (size_t i = pos + 1; i < item.size(); ++i) {
      if (!IsDigit(item[i])) return std::nullopt;
    }
  }
  t.hour = *h;
  t.minute = *m;
  t.second = *s;
  return t;
}

Result<std::string> ReadDayList(std::string_view list, int lo, int hi) {
  if (list.empty()) return DateFail(list, "no day numbers");
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(',', start);
    const std::string_view item = list.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    // Without a dash, substr(0, npos) takes the whole item. In "1-2-3" the second part is "2-3",
    // which DayNumber refuses.
    const size_t dash = item.find('-');
    const auto first = DayNumber(item.substr(0, dash), lo, hi);
    const auto last =
        dash == std::string_view::npos ? first : DayNumber(item.substr(dash + 1), lo, hi);
    if (!first || !last) {
      return DateFail(list, "item \"" + std::string(item) + "\" is not a day number from " +
                                std::to_string(lo) + " to " + std::to_string(hi) +
                                " or a range of them");
    }
    // Ranges don't wrap: Saturday to Sunday is "6-7", as "6-0" is refused.
    if (*first > *last) {
      return DateFail(list, "range \"" + std::string(item) + "\" ends before it starts");
    }
    if (!out.empty()) out += ',';
    out += std::to_string(*first);
    if (dash != std::string_view::npos) out += '-' + std::to_string(*last);
    if (comma == std::string_view::npos) break;
    // After a trailing comma, start equals the list's size, so the next item is empty and the list
    // fails.
    start = comma + 1;
  }
  return out;
}

Result<std::string> TaskCronExpression(int32_t task_rule, std::string_view task_date,
                                       const TimeOfDay& at) {
  // Seconds come first, unpadded: 08:05:30 gives "30 5 8 ", which rule 3 with "01,15-20" completes
  // to "30 5 8 1,15-20 * ?".
  const std::string clock = std::to_string(at.second) + ' ' + std::to_string(at.minute) + ' ' +
                            std::to_string(at.hour) + ' ';
  switch (task_rule) {
    case 1:
      return clock + "* * ?";
    case 2: {
      auto days = ReadDayList(task_date, 0, 7);
      if (!days.ok()) return days.TakeError();
      return clock + "* * " + *days;
    }
    case 3: {
      auto days = ReadDayList(task_date, 1, 31);
      if (!days.ok()) return days.TakeError();
      return clock + *days + " * ?";
    }
    default:
      return Error::Plain("collection task rule " + std::to_string(task_rule) + " has no schedule");
  }
}

}  // namespace lr::biz
