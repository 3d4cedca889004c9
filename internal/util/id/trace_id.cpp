/*
 * Makes random trace and span identifiers as lower-case hex and reads a traceparent header into
 * its parts. RandomHex draws from a generator private to the calling thread and redraws an
 * all-zero result, which ParseTraceparent would refuse as well. The parser checks length and
 * dashes first, then the characters, and converts the flags last.
 */
#include "internal/util/id/trace_id.h"

#include <openssl/rand.h>

#include <cstdint>
#include <random>

namespace lr::util {
namespace {

// Trace identifiers are not secrets, but every request takes two: a generator per thread,
// seeded once from the system's random source, costs no lock and no system call per request.
std::mt19937_64& ThreadGenerator() {
  thread_local std::mt19937_64 prng = [] {
    // 256 bits of seed, taken from OpenSSL or, if that fails, from random_device.
    uint32_t seed[8];
    if (RAND_bytes(reinterpret_cast<unsigned char*>(seed), sizeof seed) != 1) {
      std::random_device rd;
      for (auto& s : seed) s = rd();
    }
    std::seed_seq seq(std::begin(seed), std::end(seed));
    return std::mt19937_64(seq);
  }();
  return prng;
}

// Each 64-bit draw fills eight bytes, lowest first; a last group shorter than eight uses part of
// its draw.
void RandomBytes(unsigned char* out, size_t n) {
  std::mt19937_64& prng = ThreadGenerator();
  for (size_t i = 0; i < n; i += 8) {
    uint64_t word = prng();
    for (size_t k = i; k < n && k < i + 8; ++k, word >>= 8) {
      out[k] = static_cast<unsigned char>(word);
    }
  }
}

// bytes must not exceed 16, the size of buf. The text is twice as long, so 16 bytes give 32
// digits.
std::string RandomHex(size_t bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  unsigned char buf[16];
  for (;;) {
    RandomBytes(buf, bytes);
    bool zero = true;
    std::string out;
    out.reserve(bytes * 2);
    for (size_t i = 0; i < bytes; ++i) {
      zero = zero && buf[i] == 0;
      out += kHex[buf[i] >> 4];
      out += kHex[buf[i] & 0x0F];
    }
    if (!zero) return out;
  }
}

bool IsLowerHex(std::string_view s) {
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool AllZero(std::string_view s) {
  return s.find_first_not_of('0') == std::string_view::npos;
}

// Expects a digit or a to f, so the caller runs IsLowerHex first.
int HexValue(char c) {
  return c <= '9' ? c - '0' : c - 'a' + 10;
}

}  // namespace

std::string NewTraceId() {
  return RandomHex(16);
}
std::string NewSpanId() {
  return RandomHex(8);
}

std::optional<TraceParent> ParseTraceparent(std::string_view h) {
  while (!h.empty() && (h.front() == ' ' || h.front() == '\t')) h.remove_prefix(1);
  while (!h.empty() && (h.back() == ' ' || h.back() == '\t')) h.remove_suffix(1);
  // 2 + 1 + 32 + 1 + 16 + 1 + 2
  constexpr size_t kLen = 55;
  // The length test must stand first, since the dash tests read up to position 52.
  if (h.size() < kLen || h[2] != '-' || h[35] != '-' || h[52] != '-') return std::nullopt;
  std::string_view version = h.substr(0, 2), trace = h.substr(3, 32), parent = h.substr(36, 16),
                   flags = h.substr(53, 2);
  // The trace context standard reserves version ff as invalid.
  if (!IsLowerHex(version) || version == "ff") return std::nullopt;
  // Version 00 has exactly four fields; later versions may append fields after a dash.
  if (version == "00" ? h.size() != kLen : h.size() > kLen && h[kLen] != '-') return std::nullopt;
  if (!IsLowerHex(trace) || !IsLowerHex(parent) || !IsLowerHex(flags)) return std::nullopt;
  if (AllZero(trace) || AllZero(parent)) return std::nullopt;
  TraceParent tp;
  tp.trace_id = std::string(trace);
  tp.parent_id = std::string(parent);
  // Two hex digits make one byte: "01" gives 1 and "a3" gives 10 * 16 + 3 = 163.
  tp.flags = static_cast<uint8_t>(HexValue(flags[0]) * 16 + HexValue(flags[1]));
  return tp;
}

}  // namespace lr::util
