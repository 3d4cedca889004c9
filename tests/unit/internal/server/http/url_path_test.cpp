/*
 * Checks the text functions that take a request target apart and that pick a content type. A
 * target is split into path and query, percent escapes are decoded, and doubled slashes and dot
 * segments are folded away; a type comes from a name's extension or from the content's first
 * bytes. The tests share no state, and a failing table row prints its input.
 */
#include "internal/server/http/routes/url_path.h"

#include <gtest/gtest.h>

#include "internal/server/http/reply/mime_types.h"

namespace lr::http {
namespace {

// Results are rooted, and surplus parent steps stop at the root: /a/b/../../.. climbs three from a
// depth of two and still gives /.
TEST(UrlPathTest, CleanRequestPath) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"", "/"},
      {"/", "/"},
      {"/v1/video/list", "/v1/video/list"},
      {"/v1/video/list/", "/v1/video/list/"},  // a trailing slash is kept
      {"//mgr", "/mgr"},
      {"/mgr//x///y", "/mgr/x/y"},
      {"/mgr/./a", "/mgr/a"},
      {"/mgr/../v1/x", "/v1/x"},
      {"/a/b/../../..", "/"},
      {"/../../etc/passwd", "/etc/passwd"},
      {"/share/static/../../secret/", "/secret/"},
      {"mgr", "/mgr"},
      {"/.", "/"},
      {"/..", "/"},
      {"/a/.", "/a"},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanRequestPath(c.in), c.want) << c.in;
}

// Unlike a request path, a name stays relative and keeps a parent step it cannot cancel: in
// a/../../b the first .. removes a, the second stays, giving ../b.
TEST(UrlPathTest, CleanNameForBundleLookups) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {".//", "."},       {".//mgr", "mgr"},     {".//mgr/assets/app.js", "mgr/assets/app.js"},
      {"./../x", "../x"}, {"a/../../b", "../b"}, {"", "."},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanName(c.in), c.want) << c.in;
}

TEST(UrlPathTest, PercentDecodeAndSplit) {
  EXPECT_EQ(PercentDecode("/a%2Fb%20c+d").value(), "/a/b c+d");
  EXPECT_EQ(PercentDecode("/%E5%90%AF").value(), "/\xE5\x90\xAF");
  // Escaped slashes can complete dot segments, so these show up as segments only after decoding;
  // cleaning the path earlier would miss them.
  EXPECT_EQ(PercentDecode("/..%2f..%2f").value(), "/../../");
  for (const char* bad : {"/%", "/%2", "/%zz", "/a%g0"}) {
    EXPECT_FALSE(PercentDecode(bad).has_value()) << bad;
  }

  SplitTarget t = SplitRequestTarget("/v1/video/list?a=1&b=/v1/app/");
  EXPECT_EQ(t.raw_path, "/v1/video/list");
  EXPECT_EQ(t.raw_query, "a=1&b=/v1/app/");
  // An absolute target loses its scheme and host, and one without a path becomes /.
  t = SplitRequestTarget("http://example.com:8000/mgr/x?y=2");
  EXPECT_EQ(t.raw_path, "/mgr/x");
  EXPECT_EQ(t.raw_query, "y=2");
  t = SplitRequestTarget("http://example.com");
  EXPECT_EQ(t.raw_path, "/");
}

// The extension is sought after the last slash or backslash, so mgr.d/readme has none. Its case is
// kept, yet .JS still finds its type; an unknown extension gives an empty type.
TEST(MimeTypesTest, ExtensionAndType) {
  struct Case {
    const char* name;
    const char* ext;
    const char* type;
  } cases[] = {
      {"mgr/index.html", ".html", "text/html; charset=utf-8"},
      {"mgr/assets/app.JS", ".JS", "text/javascript; charset=utf-8"},
      {"images/启动广告.jpg", ".jpg", "image/jpeg"},
      {"images/style1.png", ".png", "image/png"},
      {"mgr/app.json", ".json", "application/json"},
      {".", ".", ""},
      {"mgr", "", ""},
      {"images/logo", "", ""},
      {"mgr.d/readme", "", ""},
      {"a\\b.c\\name", "", ""},
      {"file.unknownext", ".unknownext", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtensionOf(c.name), c.ext) << c.name;
    EXPECT_EQ(TypeByExtension(ExtensionOf(c.name)), c.type) << c.name;
  }
  EXPECT_EQ(SniffContentType("\x89PNG\r\n\x1a\nrest"), "image/png");
  EXPECT_EQ(SniffContentType("plain words\n"), "text/plain; charset=utf-8");
  // The explicit length is needed because the data begins with a NUL, which would otherwise end
  // the view at zero bytes.
  EXPECT_EQ(SniffContentType(std::string_view("\x00\x01\x02", 3)), "application/octet-stream");
  EXPECT_EQ(SniffContentType("  <!DOCTYPE html><html>"), "text/html; charset=utf-8");
}

}  // namespace
}  // namespace lr::http
