// Image limits from the settings, the suffix rule and the form reader.
#include <gtest/gtest.h>

#include <string>

#include "internal/service/common/image_store.h"
#include "internal/service/common/multipart.h"

namespace lr::service::common {
namespace {

// Checks how image settings turn into upload limits, how a file name's suffix is found, and how a
// multipart body is split into plain values and files. The tests are table driven and share no
// state. The settings path runs ApplyImageSettings and then SaveImage on the same limits, so a
// volume is judged by the refusal text it leads to. The form path builds a request by hand, passes
// it to ReadMultipart and looks at the parts returned.
TEST(ImageStoreTest, SettingsGiveTheLimitsAndTheirRefusalTexts) {
  struct Case {
    int32_t volume;
    std::vector<int> types;
    std::string suffixes;
    std::string too_big;
  };
  // The size in the text is whole megabytes from 1024 up, so 1536 reads as 1MB, and kilobytes
  // below that. Suffixes keep the order of the type list, each followed by a space, and a type
  // with no suffix of its own shows as its number, as 9 does.
  const Case cases[] = {
      {0, {}, kDefaultSupportImgSuffix, "上传图片大小不能超过10MB"},
      {1536, {1, 0}, ".png .jpg&jpeg ", "上传图片大小不能超过1MB"},
      {512, {4, 9}, ".gif .9 ", "上传图片大小不能超过512KB"},
  };
  for (const Case& c : cases) {
    const settings::ImageSetting set{.volume = c.volume,
                                     .img_type = {c.types.begin(), c.types.end()}};
    ImageLimits limits;
    ApplyImageSettings(set, &limits);
    EXPECT_EQ(limits.suffixes, c.suffixes);
    // One byte over the limit; the folder is never reached.
    auto r =
        SaveImage(limits, std::string(limits.max_size + 1, 'x'), "9", "a.png", "/nonexistent/");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), c.too_big);
  }
}

TEST(ImageStoreTest, SuffixIsTakenAfterTheLastSeparator) {
  struct Case {
    const char* name;
    const char* suffix;
  };
  // Both slash and backslash end the folder part, so a dot in "dir.x" gives no suffix, while a
  // trailing dot counts as one.
  const Case cases[] = {{"a.png", ".png"}, {"a.b.jpeg", ".jpeg"}, {"dir.x/a", ""},
                        {"dir.x\\a", ""},  {"noext", ""},         {"a.", "."}};
  for (const Case& c : cases) EXPECT_EQ(NameSuffix(c.name), c.suffix) << c.name;
}

TEST(MultipartTest, ReadsValuesAndFilesOrRefusesWhatIsNoForm) {
  http::HttpRequest req;
  req.headers.emplace("content-type", "multipart/form-data; boundary=\"b-1\"");
  // The first file holds "-b-1" on its own line, one dash short of a delimiter, so it must stay
  // content. The second has a lower-case header name and no bytes: the line break before the
  // closing delimiter belongs to the delimiter.
  std::string body =
      "preamble\r\n--b-1\r\nContent-Disposition: form-data; name=\"img_type\"\r\n\r\n3\r\n"
      "--b-1\r\nContent-Disposition: form-data; name=\"files\"; filename=\"x\\\"y.png\"\r\n"
      "Content-Type: image/png\r\n\r\nA\r\n-b-1\r\nB\r\n"
      "--b-1\r\ncontent-disposition: form-data; name=\"files\"; filename=\"z.png\"\r\n\r\n\r\n"
      "--b-1--\r\n";
  req.body = body;
  req.raw_query = "img_type=";
  auto form = ReadMultipart(req);
  ASSERT_TRUE(form.ok()) << form.error().message();
  auto files = form->Files("files");
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0]->filename, "x\"y.png");
  EXPECT_EQ(files[0]->content, "A\r\n-b-1\r\nB");
  EXPECT_EQ(files[1]->content, "");
  // The query string is read first, even when its value is empty.
  EXPECT_EQ(FormValue(req, &*form, "img_type"), "");
  req.raw_query.clear();
  EXPECT_EQ(FormValue(req, &*form, "img_type"), "3");

  // In order: another content type, no boundary parameter, headers that end before their blank
  // line, and a part that is never closed.
  const char* refused[][2] = {
      {"application/json", "{}"},
      {"multipart/form-data", "--b\r\n\r\nx\r\n--b--"},
      {"multipart/form-data; boundary=b-1", "--b-1\r\nContent-Disposition: form-data; name=\"a\""},
      {"multipart/form-data; boundary=b-1", "--b-1\r\n\r\nno closing delimiter"},
  };
  for (auto& r : refused) {
    http::HttpRequest bad;
    bad.headers.emplace("content-type", r[0]);
    bad.body = r[1];
    EXPECT_FALSE(ReadMultipart(bad).ok()) << r[0] << " " << r[1];
  }
}

TEST(MultipartTest, PlainFieldsAreBoundedAndFilesAreViews) {
  auto part = [](const std::string& disposition, const std::string& content) {
    return "--b\r\nContent-Disposition: form-data; " + disposition + "\r\n\r\n" + content + "\r\n";
  };
  // Each value alone is within the bound, so only a sum over the fields can refuse the third case.
  // This needs an even bound: two halves then fill it and "x" is the byte too many.
  const std::string half(kMaxFormValueBytes / 2, 'v');
  const std::string big_file(kMaxFormValueBytes + 1, 'f');
  struct Case {
    const char* name;
    std::string body;
    bool ok;
  };
  const Case cases[] = {
      {"values up to the bound", part("name=\"a\"", half) + part("name=\"b\"", half), true},
      {"values past the bound",
       part("name=\"a\"", half) + part("name=\"b\"", half) + part("name=\"c\"", "x"), false},
      {"a file past it", part("name=\"f\"; filename=\"f.png\"", big_file), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    http::HttpRequest req;
    req.headers.emplace("content-type", "multipart/form-data; boundary=b");
    // Parts are views into this string, so it has to outlive both the request and the form.
    const std::string body = c.body + "--b--\r\n";
    req.body = body;
    auto form = ReadMultipart(req);
    EXPECT_EQ(form.ok(), c.ok);
    if (const FormFile* f = form.ok() ? form->File("f") : nullptr) {
      // The file's bytes stay where the body is.
      EXPECT_EQ(f->content.size(), big_file.size());
      EXPECT_GE(f->content.data(), body.data());
      EXPECT_LE(f->content.data() + f->content.size(), body.data() + body.size());
    }
  }
}

}  // namespace
}  // namespace lr::service::common
