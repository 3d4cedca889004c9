/*
 * Runs the server binary as a child process in a temporary folder and watches it from outside.
 * Start writes the configuration, forks the child with its output going to two log files, and
 * polls the stderr file until the listening line gives the address that requests are sent to. Once
 * the child is reaped its exit status is kept, and waiting, signalling and clean-up all consult it
 * before using pid_. The remaining functions read /proc for a process's open files and memory.
 */
#include "tests/e2e/harness/server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/e2e/harness/srv_configure.h"

namespace fs = std::filesystem;

namespace lr::e2e {
// Reads the file afresh on each call, so polling a log sees what the child has added since.
std::string Slurp(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

namespace {

void Run(const std::string& cmd) {
  if (std::system(cmd.c_str()) != 0) throw std::runtime_error("command failed: " + cmd);
}

}  // namespace

Workdir::Workdir() {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char tmpl[] = "/tmp/lumenreel-e2e.XXXXXX";
  char* p = mkdtemp(tmpl);
  if (p == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = p;
  fs::create_directories(path_ + "/configs");
  fs::create_directories(path_ + "/share/file/data_ip");
  fs::copy_file("/usr/share/uap-core/regexes.yaml", path_ + "/share/file/data_ip/regexes.yaml");
  Run(std::string(LR_IPDB_GEN) + " --default " + path_ + "/share/file/data_ip/data_ip.dat");
}

Workdir::~Workdir() {
  if (std::getenv("LR_KEEP_E2E") == nullptr) {
    std::error_code ec;
    // The error_code form reports a failed removal without throwing, which a destructor must not
    // do.
    fs::remove_all(path_, ec);
  }
}

void Workdir::Write(const std::string& rel, const std::string& content) const {
  fs::path p = File(rel);
  // Lets rel name folders that do not exist yet.
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string Workdir::Read(const std::string& rel) const {
  return Slurp(File(rel));
}

bool Workdir::Exists(const std::string& rel) const {
  return fs::exists(File(rel));
}

std::string DefaultSrvConfigure() {
  return EncryptSrvConfigure("http://127.0.0.1:9");
}

std::string RenderConfig(const ServerConfig& cfg) {
  // Port 0: the system picks a free port at bind time, and the server prints the one it got.
  const std::string addr = cfg.addr.empty() ? "127.0.0.1:0" : cfg.addr;
  std::ostringstream y;
  // Values go between double quotes as they are, so any YAML escapes they need must already be in
  // them.
  y << "srv_configure: \"" << cfg.srv_configure.value_or(DefaultSrvConfigure()) << "\"\n"
    << "server:\n"
    << "  http:\n"
    << "    addr: \"" << addr << "\"\n"
    << "    timeout: " << cfg.timeout << "\n";
  if (!cfg.static_dir.empty()) y << "  static: \"" << cfg.static_dir << "\"\n";
  y << "data:\n"
    << "  database:\n"
    << "    dbType: \"" << cfg.db_type << "\"\n"
    << "    dbName: \"" << cfg.db_name << "\"\n";
  if (!cfg.db_host.empty()) y << "    host: \"" << cfg.db_host << "\"\n";
  if (cfg.db_port != 0) y << "    port: " << cfg.db_port << "\n";
  if (!cfg.db_user.empty()) y << "    user: \"" << cfg.db_user << "\"\n";
  if (!cfg.db_password.empty()) y << "    password: \"" << cfg.db_password << "\"\n";
  if (!cfg.db_ssl_mode.empty()) y << "    sslMode: \"" << cfg.db_ssl_mode << "\"\n";
  y << "    maxIdleConns: 4\n"
    << "    maxOpenConns: 16\n"
    << "    logLevel: \"error\"\n"
    << "  back_db:\n"
    << "    dbName: \"" << cfg.back_db_name << "\"\n";
  if (!cfg.redis_address.empty()) {
    y << "  redis:\n"
      << "    address: \"" << cfg.redis_address << "\"\n"
      << "    password: \"" << cfg.redis_password << "\"\n"
      << "    db: " << cfg.redis_db << "\n";
  }
  // The app section comes last, so extra_yaml can add keys to it with lines indented by two
  // spaces, or open a new section with an unindented one.
  y << "  sql_path: \"./share/sql\"\n"
    << "log:\n"
    << "  level: \"" << cfg.log_level << "\"\n"
    << "app:\n"
    << "  jwt_key: \"" << kTestJwtKey << "\"\n"
    << "  platform_key: \"" << kTestPlatformKey << "\"\n"
    << cfg.extra_yaml;
  return y.str();
}

// Returns as soon as the child is forked; base_url_ stays empty until WaitListening finds the
// address.
ServerProcess::ServerProcess(const Workdir& dir, std::vector<std::string> args) : dir_(dir.path()) {
  std::string out = dir_ + "/stdout.log", err = dir_ + "/stderr.log";
  // Emptied before the child starts, so a waiter never reads an earlier run's lines.
  std::ofstream(out, std::ios::trunc);
  std::ofstream(err, std::ios::trunc);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Relative paths in the arguments and the configuration are resolved from the working folder.
    // _exit ends the child without running the test program's exit handlers or flushing its copied
    // buffers.
    if (chdir(dir_.c_str()) != 0) _exit(127);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, 1);
    dup2(e, 2);
    int devnull = open("/dev/null", O_RDONLY);
    // The server reads end of file on standard input and cannot take the test's own.
    dup2(devnull, 0);
    std::vector<char*> argv;
    std::string bin = LR_BINARY;
    argv.push_back(bin.data());
    for (auto& a : args) argv.push_back(a.data());
    // execv needs a null pointer after the last argument. The pointers before it refer to bin and
    // args, which live until the new program replaces this one.
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    // Reached only when execv fails; Wait then reports 127.
    _exit(127);
  }
}

ServerProcess::ServerProcess(ServerProcess&& o) noexcept
    : dir_(std::move(o.dir_)), pid_(o.pid_), status_(o.status_), base_url_(std::move(o.base_url_)) {
  // Leaves the moved-from object without a child, so its destructor does not kill the one handed
  // over.
  o.pid_ = -1;
}

ServerProcess::~ServerProcess() {
  // With a status stored the child has been reaped and the system may have given its pid to
  // another process, so no signal is sent.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    int st = 0;
    // Reaps the killed child, so no zombie stays behind and it is gone before the folder can be
    // removed.
    waitpid(pid_, &st, 0);
  }
}

ServerProcess ServerProcess::Start(const Workdir& dir, ServerConfig cfg) {
  dir.Write("configs/config.yaml", RenderConfig(cfg));
  ServerProcess p(dir, {"-conf", "./configs/config.yaml"});
  if (!p.WaitListening()) {
    // The exception destroys p, which kills a server that is still running; both logs are copied
    // into the message first.
    throw std::runtime_error("server did not start; stderr:\n" + p.Stderr() + "\nstdout:\n" +
                             p.Stdout());
  }
  return p;
}

bool ServerProcess::WaitListening(std::chrono::seconds limit) {
  const std::string marker = "[HTTP] server listening on: ";
  auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    std::string err = Stderr();
    auto at = err.find(marker);
    if (at != std::string::npos) {
      auto end = err.find_first_of("\"\n", at + marker.size());
      std::string addr = err.substr(at + marker.size(), end - at - marker.size());
      if (addr.rfind("[::]:", 0) == 0) addr = "127.0.0.1:" + addr.substr(5);
      if (addr.rfind("0.0.0.0:", 0) == 0) addr = "127.0.0.1:" + addr.substr(8);
      base_url_ = "http://" + addr;
      return true;
    }
    // A zero limit polls once, so a server that died during start ends the wait at once instead of
    // using up the limit.
    if (Wait(std::chrono::milliseconds(0))) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::optional<int> ServerProcess::Wait(std::chrono::milliseconds limit) {
  // A child can be reaped only once, so later calls answer from the stored status.
  if (status_) return status_;
  auto until = std::chrono::steady_clock::now() + limit;
  do {
    int st = 0;
    pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      // An exit with 3 gives 3; death by a signal gives 128 plus its number, so SIGKILL (9) gives
      // 137.
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      return status_;
    }
    if (limit.count() == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < until);
  return std::nullopt;
}

void ServerProcess::Signal(int sig) {
  if (pid_ > 0 && !status_) kill(pid_, sig);
}

// A nullopt means the process was still running at the limit; the destructor then kills it.
std::optional<int> ServerProcess::Stop(std::chrono::milliseconds limit) {
  Signal(SIGTERM);
  return Wait(limit);
}

std::string ServerProcess::Stdout() const {
  return Slurp(dir_ + "/stdout.log");
}
std::string ServerProcess::Stderr() const {
  return Slurp(dir_ + "/stderr.log");
}

HttpResponse ServerProcess::Get(const std::string& path,
                                std::vector<std::pair<std::string, std::string>> headers) const {
  HttpRequest r;
  r.url = base_url_ + path;
  r.headers = std::move(headers);
  return Send(r);
}

HttpResponse ServerProcess::Post(const std::string& path, const std::string& body,
                                 std::vector<std::pair<std::string, std::string>> headers) const {
  HttpRequest r;
  r.method = "POST";
  r.url = base_url_ + path;
  r.body = body;
  r.headers = std::move(headers);
  return Send(r);
}

HttpResponse ServerProcess::Do(HttpRequest req) const {
  // A url that starts with "http" is used as it stands; a path such as "/x" gets the server's
  // address in front.
  if (req.url.rfind("http", 0) != 0) req.url = base_url_ + req.url;
  return Send(req);
}

// Each entry in /proc/<pid>/fd is a link to what the descriptor has open, compared with dir as a
// text prefix. The count is 0 when the folder cannot be listed.
int OpenFilesUnder(int pid, const std::string& dir) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code link_ec;
    auto target = fs::read_symlink(e.path(), link_ec);
    // A descriptor closed between listing and reading gives a link error and is left out.
    if (!link_ec && target.string().rfind(dir, 0) == 0) ++n;
  }
  return n;
}

namespace {

int64_t StatusKiB(int pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0) {
      // From "VmRSS:   5120 kB" strtoll skips the blanks after the field name and stops at " kB",
      // giving 5120.
      return std::strtoll(line.c_str() + field.size(), nullptr, 10);
    }
  }
  return -1;
}

}  // namespace

int64_t ResidentKiB(int pid) {
  return StatusKiB(pid, "VmRSS:");
}

int64_t PeakResidentKiB(int pid) {
  return StatusKiB(pid, "VmHWM:");
}

}  // namespace lr::e2e
