// A relay on a loopback port in front of a server (a database): what a client sends passes on
// unchanged until the relay is cut. Cut is an outage as the client sees it: every open
// connection is closed and new ones are closed at once; Mend ends it. The port stays held
// meanwhile, so the client reconnects to the same address.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lr::testing {

class TcpRelay {
 public:
  // Forwards to target_host:target_port (IPv4). Throws when the port cannot be bound.
  TcpRelay(std::string target_host, int target_port);
  ~TcpRelay();
  TcpRelay(const TcpRelay&) = delete;
  TcpRelay& operator=(const TcpRelay&) = delete;

  int port() const { return port_; }
  void Cut();
  void Mend();

 private:
  struct Pair {
    int client = -1;
    int server = -1;
  };
  void Loop();
  void CloseAll();  // with mu_ held

  std::string host_;
  int target_port_;
  int listener_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stop_{false};
  std::atomic<bool> cut_{false};
  std::mutex mu_;
  std::vector<Pair> pairs_;  // guarded by mu_
  int generation_ = 0;       // guarded by mu_; counts the cuts
  std::thread thread_;
};

}  // namespace lr::testing
