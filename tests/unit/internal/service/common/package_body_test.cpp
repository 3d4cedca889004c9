// The package delivery's body: the key watch that lets a body grow past the general limit, and
// the request read without a copy of its file data, which must read every body exactly as the
// general JSON decoding reads it whole.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/pbutil/plain_json.h"
#include "internal/service/common/package_body.h"
#include "internal/service/common/package_key_watch.h"
#include "lumenreel/v1/common/common.pb.h"

namespace lr::service::common {
namespace {

using Verdict = http::BodyWatch::Verdict;
namespace common_api = ::api::duvevi_vovi::v1::common;

// Checks the two readers of a package delivery: the watch that looks for the key while the body is
// still arriving, and the request reader that leaves the file data where it lies in the body.
// Watch feeds a body to the first in slices and returns its verdict. For the second, the general
// decoding of the same body supplies the expected result, and Written shows which bytes end up in
// the package file.
Verdict Watch(const std::string& body, size_t slice) {
  PackageKeyWatch watch([](std::string_view key) { return key == "good"; });
  Verdict v = Verdict::kUndecided;
  // Feeding stops at the first verdict, so See is not called again once it has decided. The slice
  // must be above zero or the loop would not advance; substr shortens the last slice by itself.
  for (size_t at = 0; at < body.size() && v == Verdict::kUndecided; at += slice) {
    v = watch.See(std::string_view(body).substr(at, slice));
  }
  return v;
}

// The name matches in any letter case, but only at the top level and only when name and value are
// written without escapes. An object that closes without a good key is unproven; a body that stops
// inside a string stays undecided.
TEST(PackageKeyWatchTest, FindsTheTopLevelKeyAndNothingThatLooksLikeIt) {
  struct Case {
    const char* body;
    Verdict verdict;
  } cases[] = {
      {R"({"key":"good","file_data":"QUJD"})", Verdict::kProven},
      {R"(  {"file_name":"a","KEY":"good"})", Verdict::kProven},
      {R"({ "a" : 1 , "Key" : "good" })", Verdict::kProven},
      {R"({"a":true,"b":null,"c":-1.5e3,"key":"good"})", Verdict::kProven},
      {R"({"a":[1,{"b":"]}"}],"c":{"d":[]},"key":"good"})", Verdict::kProven},
      {R"({"file_data":"QUJDRA==","key":"good"})", Verdict::kProven},
      {R"({"key":"good")", Verdict::kProven},  // decided before the body ends
      {R"({"key":"bad","file_data":"QUJD"})", Verdict::kUnproven},
      {R"({"key":"go\u006fd"})", Verdict::kUnproven},  // escapes are no plain key
      {R"({"k\u0065y":"good"})", Verdict::kUnproven},
      {R"({"key":null})", Verdict::kUnproven},
      {R"({"key":7})", Verdict::kUnproven},
      {R"({"keys":"good"})", Verdict::kUnproven},
      {R"({"ke":"good"})", Verdict::kUnproven},
      {R"({"nested":{"key":"good"}})", Verdict::kUnproven},
      {R"({"a":"x\"key\":\"good"})", Verdict::kUnproven},
      {R"({})", Verdict::kUnproven},
      {R"(["key","good"])", Verdict::kUnproven},
      {R"(null)", Verdict::kUnproven},
      {R"({"a":"still reading)", Verdict::kUndecided},
  };
  for (const Case& c : cases) {
    // Slices of one byte cut through every name, value and escape, so the watch has to carry its
    // state from call to call. The verdict may not depend on where the cuts fall.
    for (size_t slice : {size_t{1}, size_t{5}, std::string(c.body).size()}) {
      SCOPED_TRACE(std::string(c.body) + ", slices of " + std::to_string(slice));
      EXPECT_EQ(Watch(c.body, slice), c.verdict);
    }
  }
}

// The file data as the package file receives it.
std::string Written(const PackageRequest& req) {
  // The process id keeps test processes running side by side apart. Calls within one process share
  // the path, which is why each call removes the file before returning.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("lr-package-" + std::to_string(::getpid()) + ".bin"))
                               .string();
  EXPECT_FALSE(WritePackageFile(path, req)) << path;
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  // With nothing to copy this only sets the stream's fail bit, and str() still returns the empty
  // string that the empty file data case expects.
  all << in.rdbuf();
  std::filesystem::remove(path);
  return all.str();
}

TEST(PackageRequestTest, ReadsEveryBodyAsTheWholeDecodingDoes) {
  struct Case {
    std::string body;
    bool in_place;  // the file data is left in the body
  };
  // Ends in a comma, so a case goes on with its next field and closes the object itself.
  const std::string head = R"({"key":"k","file_name":"app","version_name":"1.0",)";
  const Case cases[] = {
      {head + R"("file_data":"aGVsbG8gd29ybGQ=","application_id":12})", true},
      {head + R"("FILE_DATA" : "QQ==" , "file_suffix":".apk"})", true},
      {R"({"File_Data":"QUJD","key":"k2"})", true},
      {head + R"("file_data":""})", true},
      {R"(  {"file_data":"QUJDRA=="}  )", true},
      {R"({"a":{"file_data":"x"},"b":["}",{"c":"\""}],"file_data":"QUI="})", true},
      // Failures, each in the words and the order of the whole decoding.
      {head + R"("file_data":"QUJ"})", true},
      {head + R"("file_data":"QU=D"})", true},
      {head + R"("file_data":"Q===")", true},
      {R"({"file_data":"QUJ","application_id":"x"})", true},
      {R"({"application_id":"x","file_data":"QUJ"})", true},
      {R"({"file_data":"QUJD","application_id":1.5})", true},
      {R"({"file_data":"QUJD",})", false},
      {R"({"file_data":"QUJD"} x)", false},
      {R"({"file_data":"QUJD")", false},
      {R"({"file_name":"a" "file_data":"QUJD"})", false},
      // Read whole: escapes, a second file data, a value that is no plain text.
      {R"({"file_data":"QU\/D"})", false},
      {R"({"file_data":"QUJD","file_data":"RUZH"})", false},
      {R"({"file_data":"QUJD","file_data":null})", false},
      {R"({"file\u005fdata":"QUJD"})", false},
      {R"({"file_data":null,"key":"k"})", false},
      {R"({"file_data":12})", false},
      {"null", false},
      {"[]", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    common_api::ReceiveAppPackageReq whole;
    // The general decoding decides whether a body is good and with which message it fails, so no
    // expected text is written in the table. A change to its messages or its order of checks must
    // be followed by ReadPackageRequest.
    auto want = pbutil::DecodePlain(c.body, &whole);
    auto got = ReadPackageRequest(c.body);
    ASSERT_EQ(got.ok(), want.ok()) << (got.ok() ? want.error().message() : got.error().message());
    if (!want.ok()) {
      EXPECT_EQ(got.error().message(), want.error().message());
      continue;
    }
    // Reached only for bodies that decode, so the flag has no effect on the failing cases. In
    // place means the message field stays empty and the data points at the base64 text inside the
    // body, which must therefore outlive the result.
    if (c.in_place) {
      EXPECT_TRUE(got->fields.file_data().empty());
      EXPECT_GE(got->data.data(), c.body.data());
      EXPECT_LE(got->data.data() + got->data.size(), c.body.data() + c.body.size());
    }
    EXPECT_EQ(got->HasFileData(), !whole.file_data().empty());
    EXPECT_EQ(Written(*got), whole.file_data());
    // Putting the decoded file data into a copy makes the two messages comparable as a whole, so a
    // difference in any other field shows up in the serialized bytes.
    common_api::ReceiveAppPackageReq fields = got->fields;
    fields.set_file_data(whole.file_data());
    EXPECT_EQ(fields.SerializeAsString(), whole.SerializeAsString());
  }
}

TEST(PackageRequestTest, ALargePackageIsDecodedInPiecesToTheSameBytes) {
  std::string bytes;
  // The i / 7 term shifts the pattern, which would otherwise repeat every 256 bytes and could hide
  // a piece written twice or left out. The largest product, 3,000,000 * 131 = 393,000,000, still
  // fits an int.
  for (int i = 0; i < 3 * 1000 * 1000 + 1; ++i)
    bytes += static_cast<char>((i * 131 + i / 7) & 0xFF);
  // 3,000,001 bytes make 1,000,001 groups of four, the last one padded with "==", so 4,000,004
  // characters. The extra one is for the terminating NUL that EVP_EncodeBlock writes but leaves
  // out of its return value; the resize below drops it.
  std::string b64(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  b64.resize(static_cast<size_t>(n));
  const std::string body = R"({"key":"k","file_data":")" + b64 + R"("})";
  auto got = ReadPackageRequest(body);
  ASSERT_TRUE(got.ok()) << got.error().message();
  EXPECT_TRUE(got->fields.file_data().empty());
  EXPECT_EQ(got->fields.key(), "k");
  // The decoding happens while the file is written: the request itself still holds base64 text.
  EXPECT_EQ(Written(*got), bytes);
}

}  // namespace
}  // namespace lr::service::common
