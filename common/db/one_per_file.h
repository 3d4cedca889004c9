// One shared object of a kind per database file of this process, for as long as someone holds
// it: every connection this process opens on the file finds the same one.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace lr::db {

template <class T>
std::shared_ptr<T> OnePerFile(const std::string& path) {
  // Links and relative names lead to one file: each must find the same object.
  std::error_code ec;
  std::filesystem::path key = std::filesystem::canonical(path, ec);
  if (ec) key = std::filesystem::absolute(path, ec).lexically_normal();
  static std::mutex mu;
  static std::map<std::string, std::weak_ptr<T>> held;
  std::lock_guard<std::mutex> lock(mu);
  for (auto it = held.begin(); it != held.end();) {  // forget files nobody has open
    it = it->second.expired() ? held.erase(it) : std::next(it);
  }
  std::weak_ptr<T>& slot = held[key.string()];
  std::shared_ptr<T> one = slot.lock();
  if (!one) {
    one = std::make_shared<T>();
    slot = one;
  }
  return one;
}

}  // namespace lr::db
