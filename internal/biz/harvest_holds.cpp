/*
 * Keeps a list of the sources and tasks being harvested, for as long as callers keep the handles
 * they got. Each handle removes its own entry when its last copy goes, and the lists can be read
 * at any time under the same mutex.
 */
#include "internal/biz/harvest_holds.h"

#include <unistd.h>

#include <cstdio>
#include <random>

namespace lr::biz {
namespace {

std::string MakeHolder() {
  char host[256] = {};
  // The last byte stays zero because the call may cut a long name without ending it.
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  std::random_device rd;
  char tail[32];
  std::snprintf(tail, sizeof tail, ":%d:%08x", static_cast<int>(::getpid()),
                static_cast<unsigned>(rd()));
  return std::string(host) + tail;
}

std::vector<int64_t> Distinct(const std::multiset<int64_t>& ids) {
  const std::set<int64_t> once(ids.begin(), ids.end());
  return {once.begin(), once.end()};
}

}  // namespace

HarvestHolds::HarvestHolds() : holder_(MakeHolder()) {}

// The object must itself be owned by a shared_ptr, or shared_from_this throws.
std::shared_ptr<void> HarvestHolds::Hold(std::multiset<int64_t>* ids, int64_t id) {
  std::multiset<int64_t>::iterator at;
  {
    std::lock_guard lock(mu_);
    at = ids->insert(id);
  }
  // The holds outlive every run that holds one of them.
  auto self = shared_from_this();
  // A shared_ptr runs its deleter even for a null pointer.
  return std::shared_ptr<void>(nullptr, [self, ids, at](void*) {
    std::lock_guard lock(self->mu_);
    // Erasing by iterator drops this one hold; erasing by value would end every hold on the same
    // id.
    ids->erase(at);
  });
}

std::shared_ptr<void> HarvestHolds::HoldSource(int64_t id) {
  return Hold(&sources_, id);
}

std::shared_ptr<void> HarvestHolds::HoldTask(int64_t id) {
  return Hold(&tasks_, id);
}

std::vector<int64_t> HarvestHolds::Sources() const {
  std::lock_guard lock(mu_);
  return Distinct(sources_);
}

std::vector<int64_t> HarvestHolds::Tasks() const {
  std::lock_guard lock(mu_);
  return Distinct(tasks_);
}

}  // namespace lr::biz
