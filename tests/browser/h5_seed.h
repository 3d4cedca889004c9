// What the H5 cases seed: HLS media in the static folder and a template's design.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace lr::browser {

// A few seconds of H.264 cut into one-second HLS segments, made where the server's static folder
// serves them.
inline bool H5MakeHls(const std::string& dir) {
  std::filesystem::create_directories(dir);
  const std::string cmd =
      "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x180:rate=25 -t 8 -c:v libx264 "
      "-profile:v baseline -pix_fmt yuv420p -g 25 -f hls -hls_time 1 -hls_playlist_type vod '" +
      dir + "/index.m3u8' </dev/null";
  return std::system(cmd.c_str()) == 0;
}

// A design as the editor writes it into a template's data (every double quote escaped): the
// shipped style's colours, the given sites and library, and the pages.
inline std::string H5Design(const std::string& sites, const std::string& pages) {
  const std::string json =
      R"({"version":1,"global":{"theme_color":"#3c52ee","background_color":"#ffffff",)"
      R"("text_color":"#1f2328",)" +
      sites + R"(},"pages":[)" + pages + "]}";
  std::string out;
  for (char c : json) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace lr::browser
