/*
 * Keeps one shared database behind a mutex and sends searches to it. Init installs a database only
 * after it has opened successfully, so a failed load leaves the earlier one in place.
 */
#include "common/ipparser/ipparser.h"

#include <filesystem>
#include <mutex>

#include "common/log/log.h"

namespace lr::ipparser {
namespace {

std::mutex g_mu;
std::shared_ptr<const Database> g_db;

}  // namespace

Error Init(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return Error::Plain("ipv4数据库不存在");
  lr::log::PlainLog("ipv4数据库从本地数据库文件 " + path + " 打开");
  auto db = Database::Open(path);
  if (!db.ok()) return db.TakeError();
  lr::log::PlainLog("ip库总数据量" + std::to_string((*db)->Count()));
  Install(std::move(db).value());
  return Error();
}

void Install(std::shared_ptr<const Database> db) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_db = std::move(db);
}

std::shared_ptr<const Database> Installed() {
  std::lock_guard<std::mutex> lock(g_mu);
  return g_db;
}

Result<Res> Search(std::string_view ip) {
  // This copy of the pointer keeps the database alive through the search even if Install replaces
  // it meanwhile.
  auto db = Installed();
  if (!db) return Error::Plain("ipv4数据库未加载");
  return db->Search(ip);
}

}  // namespace lr::ipparser
