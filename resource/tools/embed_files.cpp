// Build tool: turns folders of files into one C++ source holding their bytes and a table sorted
// by name ("<folder name>/<path inside>"), which bundles.cpp searches. Each file also gets a
// brotli and a gzip form when they make it smaller, and a tag that changes with its bytes.
//
//   lr_embed_files out.cpp dir...
#include <brotli/encode.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::string name;
  std::string bytes;
  std::string gzip;    // empty: not kept
  std::string brotli;  // empty: not kept
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Smaller files gain less than an encoding header costs.
constexpr size_t kMinCompressed = 256;

// Formats that are compressed already: trying them costs build time and saves nothing.
bool Packed(const std::string& name) {
  static const char* const kPacked[] = {".jpg",  ".jpeg",  ".png", ".gif", ".webp", ".avif",
                                        ".woff", ".woff2", ".zip", ".gz",  ".br",   ".mp4",
                                        ".webm", ".mp3",   ".apk", ".xlsx"};
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* ext : kPacked) {
    std::string_view e(ext);
    if (lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0) {
      return true;
    }
  }
  return false;
}

std::string Gzip(const std::string& in) {
  z_stream z{};
  // 15 + 16: a gzip wrapper (its time stamp stays 0, so the output depends on the bytes only).
  if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  std::string out(deflateBound(&z, in.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

std::string Brotli(const std::string& in) {
  size_t size = BrotliEncoderMaxCompressedSize(in.size());
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             in.size(), reinterpret_cast<const uint8_t*>(in.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli failed");
  }
  out.resize(size);
  return out;
}

// An encoded form is kept when it saves at least a tenth.
bool WorthIt(const std::string& encoded, const std::string& plain) {
  return encoded.size() * 10 <= plain.size() * 9;
}

void Compress(Entry& e) {
  if (e.bytes.size() < kMinCompressed || Packed(e.name)) return;
  std::string gz = Gzip(e.bytes);
  if (!WorthIt(gz, e.bytes)) return;  // brotli would not do much better
  e.gzip = std::move(gz);
  std::string br = Brotli(e.bytes);
  if (WorthIt(br, e.bytes)) e.brotli = std::move(br);
}

// Every file on a few threads: brotli's best quality takes a second per megabyte.
void CompressAll(std::vector<Entry>& entries) {
  // Largest first, so that the longest file does not start last.
  std::vector<Entry*> order;
  for (Entry& e : entries) order.push_back(&e);
  std::sort(order.begin(), order.end(),
            [](const Entry* a, const Entry* b) { return a->bytes.size() > b->bytes.size(); });
  std::atomic<size_t> next{0};
  std::vector<std::string> failures;
  std::mutex mu;
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < order.size();) {
      try {
        Compress(*order[i]);
      } catch (const std::exception& ex) {
        std::lock_guard<std::mutex> lock(mu);
        failures.push_back(order[i]->name + ": " + ex.what());
      }
    }
  };
  size_t n = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < n; ++i) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
  if (!failures.empty()) throw std::runtime_error(failures.front());
}

// FNV-1a over the bytes: a tag for the file's validator, not a guard against anyone.
std::string Tag(const std::string& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%016llx-%llx", static_cast<unsigned long long>(h),
                static_cast<unsigned long long>(bytes.size()));
  return buf;
}

// The bytes as C++ string literals, one per line (octal escapes are always three digits, so no
// following character joins them). Literals compile far faster than lists of numbers.
void WriteLiteral(std::ostream& out, const std::string& s) {
  constexpr size_t kLine = 120;
  std::string line = "\"";
  char buf[8];
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      line += static_cast<char>(c);
    } else {
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      line += buf;
    }
    if (line.size() >= kLine) {
      out << line << "\"\n";
      line = "\"";
    }
  }
  out << line << "\"";
}

// A view of the array fN (with its length), or an empty view.
std::string View(const std::string& array, size_t size) {
  if (array.empty()) return "std::string_view()";
  return "std::string_view(" + array + ", " + std::to_string(size) + ")";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: lr_embed_files out.cpp dir...\n";
    return 2;
  }
  try {
    std::vector<Entry> entries;
    for (int i = 2; i < argc; ++i) {
      fs::path root(argv[i]);
      std::string top = root.filename().string();
      for (const auto& it : fs::recursive_directory_iterator(root)) {
        if (!it.is_regular_file()) continue;
        std::string rel = fs::relative(it.path(), root).generic_string();
        entries.push_back({top + "/" + rel, ReadAll(it.path()), {}, {}});
      }
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    CompressAll(entries);

    std::ostringstream out;
    out << "// Generated by lr_embed_files; do not edit.\n"
        << "#include <cstddef>\n#include <string_view>\n\n"
        << "#include \"resource/embedded_table.h\"\n\n"
        << "namespace lr::resource::detail {\nnamespace {\n";
    auto array = [&](const std::string& name, const std::string& bytes) {
      out << "const char " << name << "[] =\n";
      WriteLiteral(out, bytes);
      out << ";\n";
    };
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::string n = std::to_string(i);
      array("f" + n, entries[i].bytes);
      if (!entries[i].gzip.empty()) array("g" + n, entries[i].gzip);
      if (!entries[i].brotli.empty()) array("b" + n, entries[i].brotli);
    }
    out << "}  // namespace\n\nconst BundleFile kEmbeddedFiles[] = {\n";
    for (size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      const std::string n = std::to_string(i);
      std::ostringstream name;
      WriteLiteral(name, e.name);
      out << "    {std::string_view(" << name.str() << ", " << e.name.size() << "),\n     "
          << View("f" + n, e.bytes.size()) << ",\n     "
          << View(e.gzip.empty() ? "" : "g" + n, e.gzip.size()) << ",\n     "
          << View(e.brotli.empty() ? "" : "b" + n, e.brotli.size()) << ",\n     \"" << Tag(e.bytes)
          << "\"},\n";
    }
    out << "};\nconst std::size_t kEmbeddedFileCount = " << entries.size()
        << ";\n\n}  // namespace lr::resource::detail\n";

    std::ofstream o(argv[1], std::ios::binary | std::ios::trunc);
    o << out.str();
    if (!o) throw std::runtime_error(std::string("cannot write ") + argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "lr_embed_files: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
