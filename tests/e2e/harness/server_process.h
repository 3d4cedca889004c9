// Runs the real lumenreel binary in a temporary working folder on a loopback port the system
// picks; the address comes from the line the server prints once it listens.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/harness/http_client.h"

namespace lr::e2e {

// A fresh working folder with the data files the server reads at start and a generated
// configuration. Removed on destruction unless LR_KEEP_E2E is set.
class Workdir {
 public:
  Workdir();
  ~Workdir();
  Workdir(const Workdir&) = delete;
  Workdir& operator=(const Workdir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& rel) const { return path_ + "/" + rel; }
  void Write(const std::string& rel, const std::string& content) const;
  std::string Read(const std::string& rel) const;
  bool Exists(const std::string& rel) const;

 private:
  std::string path_;
};

// A whole file's bytes; "" when it cannot be read.
std::string Slurp(const std::string& file);

// The settings of the generated configuration.
struct ServerConfig {
  std::string addr;  // "127.0.0.1:0" when empty
  int timeout = 0;
  std::string static_dir;
  std::string db_type = "sqlite";
  std::string db_name = "./share/lumenreel.db";
  // For PostgreSQL and MySQL; left out of the file when empty.
  std::string db_host, db_user, db_password, db_ssl_mode;
  int db_port = 0;
  std::string back_db_name = "./share/lumenreel_back.db";
  // data.redis; the section is left out when the address is empty.
  std::string redis_address, redis_password;
  int redis_db = 0;
  std::string log_level = "info";  // Start reads the address from an info line
  std::string extra_yaml;          // appended verbatim
  // The value of srv_configure, written as a YAML double-quoted text (so "\n" is a line break);
  // unset: DefaultSrvConfigure().
  std::optional<std::string> srv_configure;
};

// The shipped srv_configure value: gateway addresses where nothing answers.
std::string DefaultSrvConfigure();

std::string RenderConfig(const ServerConfig& cfg);

class ServerProcess {
 public:
  // Starts the binary in dir with the given arguments (the default: -conf ./configs/config.yaml).
  ServerProcess(const Workdir& dir, std::vector<std::string> args);
  ~ServerProcess();

  // Writes configs/config.yaml for cfg and starts the server, waiting until it listens.
  static ServerProcess Start(const Workdir& dir, ServerConfig cfg = {});

  ServerProcess(ServerProcess&&) noexcept;
  ServerProcess& operator=(ServerProcess&&) = delete;

  // Waits for "[HTTP] server listening on: " in the application log; false when the process ended.
  bool WaitListening(std::chrono::seconds limit = std::chrono::seconds(30));
  // Waits for the process to end; the exit status, or nullopt on time-out.
  std::optional<int> Wait(std::chrono::milliseconds limit = std::chrono::seconds(30));
  void Signal(int sig);
  // SIGTERM and wait.
  std::optional<int> Stop(std::chrono::milliseconds limit = std::chrono::seconds(15));

  std::string Stdout() const;
  std::string Stderr() const;
  const std::string& base_url() const { return base_url_; }
  // The loopback port of base_url, for raw-socket clients.
  uint16_t port() const {
    return static_cast<uint16_t>(std::stoi(base_url_.substr(base_url_.rfind(':') + 1)));
  }
  int pid() const { return pid_; }

  HttpResponse Get(const std::string& path,
                   std::vector<std::pair<std::string, std::string>> headers = {}) const;
  HttpResponse Post(const std::string& path, const std::string& body,
                    std::vector<std::pair<std::string, std::string>> headers = {
                        {"Content-Type", "application/json"}}) const;
  HttpResponse Do(HttpRequest req) const;

 private:
  std::string dir_;
  int pid_ = -1;
  std::optional<int> status_;
  std::string base_url_;
};

// How many descriptors the process pid holds open on files under dir.
int OpenFilesUnder(int pid, const std::string& dir);

// The resident memory of the process pid (VmRSS) in KiB; -1 when it cannot be read.
int64_t ResidentKiB(int pid);
// The most resident memory the process pid has had (VmHWM) in KiB; -1 when it cannot be read.
int64_t PeakResidentKiB(int pid);

}  // namespace lr::e2e
