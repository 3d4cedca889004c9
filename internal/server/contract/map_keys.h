// Map entries in the order the text writers put them, one per key as written.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/text/utf8.h"

namespace lr::contract {

// Sorts the entries by key and writes each key as valid UTF-8; of keys that differ only in
// broken UTF-8, which that makes alike, the one greatest as stored is kept (as the JSON reply
// does), so no text holds one key twice.
template <class Value>
void OneEntryPerWrittenKey(std::vector<std::pair<std::string, Value>>& entries) {
  const auto by_key = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::sort(entries.begin(), entries.end(), by_key);
  for (auto& entry : entries) entry.first = text::RepairedUtf8(entry.first);
  std::stable_sort(entries.begin(), entries.end(), by_key);
  auto last = std::unique(entries.rbegin(), entries.rend(),
                          [](const auto& a, const auto& b) { return a.first == b.first; });
  entries.erase(entries.begin(), last.base());
}

}  // namespace lr::contract
