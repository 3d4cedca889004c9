// One connection a test holds open and drives step by step: it sends bytes when the test says
// and sees what the server answers in between (an interim answer before a body, a connection
// left open by a stalled body).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace lr::httptest {

class RawConnection {
 public:
  // Connects to the loopback port; connected() tells whether it was accepted.
  explicit RawConnection(uint16_t port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return fd_ >= 0; }
  // Sends all the bytes; false when the connection failed first.
  bool Send(std::string_view bytes);
  // Reads until what was received holds text; false when the server closed or the limit passed
  // first.
  bool ReadUntil(std::string_view text, std::chrono::milliseconds limit);
  // Reads until the server closes; false when the limit passed first.
  bool ReadToClose(std::chrono::milliseconds limit);
  // Everything received so far.
  const std::string& received() const { return received_; }
  void Close();

 private:
  // Reads what arrives within the limit; false once the server closed (or the read failed).
  bool ReadSome(std::chrono::milliseconds limit);

  int fd_ = -1;
  bool closed_by_peer_ = false;
  std::string received_;
};

}  // namespace lr::httptest
