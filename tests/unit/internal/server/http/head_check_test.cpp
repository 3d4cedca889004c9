// The framing rules of request heads: what two readers could frame or route differently is
// unsound, everything a plain client sends stays sound.
#include <gtest/gtest.h>

#include <string>

#include "internal/server/http/head_check.h"

namespace lr::http {
namespace {

TEST(HeadCheckTest, HeadsThatTwoReadersCouldReadApartAreUnsound) {
  struct Case {
    const char* name;
    std::string head;
    bool sound;
  };
  const std::string get = "GET /a HTTP/1.1\r\n";
  const Case cases[] = {
      {"a plain head", get + "Host: t\r\nAccept: */*\r\n\r\n", true},
      {"lines ended by a bare line feed", "GET /a HTTP/1.1\nHost: t\n\n", true},
      {"empty lines before the request line", "\r\n\r\n" + get + "Host: t\r\n\r\n", true},
      {"cut short before its last line feed", get + "Host: t\r\n\r", true},
      {"an empty host", get + "Host:\r\n\r\n", true},
      {"values with blanks and colons", get + "Host: t:80\r\nX-A:  a : b \r\n\r\n", true},
      {"one chunked coding", get + "Host: t\r\nTransfer-Encoding: chunked\r\n\r\n", true},
      {"HTTP/1.0 without a host", "GET /a HTTP/1.0\r\nAccept: */*\r\n\r\n", true},
      {"HTTP/0.9 style version without a host", "GET /a HTTP/0.9\r\n\r\n", true},
      {"a space before the colon", get + "Host: t\r\nContent-Length : 50\r\n\r\n", false},
      {"a tab before the colon", get + "Host: t\r\nContent-Length\t: 50\r\n\r\n", false},
      {"a name with a space", get + "Host: t\r\nX Bad: 1\r\n\r\n", false},
      {"a line folded with a space", get + "Host: t\r\nX-A: a\r\n b\r\n\r\n", false},
      {"a line folded with a tab", get + "Host: t\r\nContent-Length:\r\n\t5\r\n\r\n", false},
      {"a folded first line", get + " Host: t\r\n\r\n", false},
      {"an empty name", get + "Host: t\r\n: x\r\n\r\n", false},
      {"a line without a colon", get + "Host: t\r\nGarbage\r\n\r\n", false},
      {"no host in HTTP/1.1", get + "Accept: */*\r\n\r\n", false},
      {"no header at all in HTTP/1.1", get + "\r\n", false},
      {"two hosts", get + "Host: a\r\nhost: b\r\n\r\n", false},
      {"two hosts in HTTP/1.0", "GET /a HTTP/1.0\r\nHost: a\r\nHost: a\r\n\r\n", false},
      {"chunked twice",
       get + "Host: t\r\nTransfer-Encoding: chunked\r\ntransfer-encoding: chunked\r\n\r\n", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HeadIsSound(c.head), c.sound) << c.name;
  }
}

}  // namespace
}  // namespace lr::http
