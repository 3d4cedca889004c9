// Hostile YAML bodies shared by the decoder's unit tests and the end-to-end probes.
#pragma once

#include <string>

namespace lr::testing {

inline std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// levels anchored lists of ten, each naming the one before ten times: 10^levels texts.
inline std::string AliasBomb(int levels) {
  std::string body = "l0: &l0 [" + Repeat("\"lol\",", 9) + "\"lol\"]\n";
  for (int i = 1; i < levels; ++i) {
    const std::string prev = "*l" + std::to_string(i - 1);
    body += "l" + std::to_string(i) + ": &l" + std::to_string(i) + " [" + Repeat(prev + ",", 9) +
            prev + "]\n";
  }
  return body;
}

}  // namespace lr::testing
