// The framing rules of request heads: what two readers could frame or route differently is
// unsound, everything a plain client sends stays sound.
#include <gtest/gtest.h>

#include <string>

#include "internal/server/http/connection/head_check.h"

namespace lr::http {
namespace {

// Each row is a whole head with a yes or no verdict. Names are matched without regard to case, so
// "Host" with "host" counts as two hosts. The version matters for a missing host, which is unsound
// in HTTP/1.1 but sound in 1.0 and 0.9; a second host is unsound in 1.0 as well.
TEST(HeadCheckTest, HeadsThatTwoReadersCouldReadApartAreUnsound) {
  struct Case {
    const char* name;
    std::string head;
    bool sound;
  };
  // Only the request line: each row adds its own headers and the empty line that ends the head, so
  // get + "\r\n" is a head without headers.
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
    // The row's name is printed on failure, and the check is not fatal, so one run shows every row
    // that breaks.
    EXPECT_EQ(HeadIsSound(c.head), c.sound) << c.name;
  }
}

// Here the verdict is a status: 0 lets the head through, 400 refuses a malformed one and 501 a
// coding that is not supported. The coding rows turn on what stands last. In "gzip, chunked" the
// final chunked still marks where the body ends, so the answer is 501; "chunked, gzip" and "gzip"
// alone give no such end and get 400. Repeating chunked within one value is also 400.
TEST(HeadCheckTest, RequestLinesHostsAndCodingsOutsideTheGrammarAreRefused) {
  struct Case {
    const char* name;
    std::string head;
    int refusal;
  };
  // A valid host line keeps the request-line rows from being refused for a missing host, so their
  // 400 comes from the request line itself.
  const std::string host = "Host: t\r\n";
  // Already includes the host, so coding rows add just the coding and the empty line. The HTTP/1.0
  // rows spell out their own request line, since the same coding that passes in 1.1 is refused
  // there.
  const std::string post = "POST /a HTTP/1.1\r\n" + host;
  const Case cases[] = {
      {"HTTP/1.1", "GET /a HTTP/1.1\r\n" + host + "\r\n", 0},
      {"HTTP/1.0 with a length", "POST /a HTTP/1.0\r\nContent-Length: 3\r\n\r\n", 0},
      {"a host with its port", "GET /a HTTP/1.1\r\nHost: 127.0.0.1:8000\r\n\r\n", 0},
      {"an IPv6 host", "GET /a HTTP/1.1\r\nHost: [::1]:8000\r\n\r\n", 0},
      {"a target with non-ASCII bytes", "GET /\xe5\xb1\xb1 HTTP/1.1\r\n" + host + "\r\n", 0},
      {"chunked in any letter case", post + "Transfer-Encoding:  Chunked \r\n\r\n", 0},
      {"two spaces before the target", "GET  /a HTTP/1.1\r\n" + host + "\r\n", 400},
      {"two spaces before the version", "GET /a  HTTP/1.1\r\n" + host + "\r\n", 400},
      {"a tab for a space", "GET\t/a HTTP/1.1\r\n" + host + "\r\n", 400},
      {"a space after the version", "GET /a HTTP/1.1 \r\n" + host + "\r\n", 400},
      {"no version", "GET /a\r\n" + host + "\r\n", 400},
      {"HTTP/1.9", "GET /a HTTP/1.9\r\n" + host + "\r\n", 400},
      {"HTTP/2.0", "GET /a HTTP/2.0\r\n" + host + "\r\n", 400},
      {"a lower-case version", "GET /a http/1.1\r\n" + host + "\r\n", 400},
      {"a host with a space", "GET /a HTTP/1.1\r\nHost: a b\r\n\r\n", 400},
      {"a host with a slash", "GET /a HTTP/1.1\r\nHost: a/b\r\n\r\n", 400},
      {"a host with user information", "GET /a HTTP/1.1\r\nHost: u@a\r\n\r\n", 400},
      {"chunked in HTTP/1.0", "POST /a HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
      {"a coding in HTTP/1.0 beside a length",
       "POST /a HTTP/1.0\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
      {"a coding before chunked", post + "Transfer-Encoding: gzip, chunked\r\n\r\n", 501},
      {"an unknown coding before chunked", post + "Transfer-Encoding: x-y,chunked\r\n\r\n", 501},
      {"a coding after chunked", post + "Transfer-Encoding: chunked, gzip\r\n\r\n", 400},
      {"no chunked", post + "Transfer-Encoding: gzip\r\n\r\n", 400},
      {"chunked twice in one value", post + "Transfer-Encoding: chunked, chunked\r\n\r\n", 400},
      {"an empty coding", post + "Transfer-Encoding:\r\n\r\n", 400},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HeadRefusal(c.head), c.refusal) << c.name;
  }
}

}  // namespace
}  // namespace lr::http
