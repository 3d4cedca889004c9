// A one-route HTTP server on 127.0.0.1 standing in for the platform's release service. Each
// request gets the scripted status and body; a held gateway answers only once released. Without
// an announced length the body simply ends when the connection closes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lr::upgradetest {

class FakeGateway {
 public:
  FakeGateway(int status, std::string body, bool hold = false, bool announce_length = true);
  ~FakeGateway();

  std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void Release();
  std::vector<std::string> RequestLines();

 private:
  void Serve();

  int listen_fd_ = -1;
  int port_ = 0;
  const int status_;
  const std::string body_;
  const bool announce_length_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool held_;
  std::atomic<bool> stop_{false};
  std::vector<std::string> lines_;
  std::thread thread_;
};

}  // namespace lr::upgradetest
