// The advertising use case (behind its service) over a real data layer on each engine, with a
// scripted stand-in for the platform's content check and the operations log captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "internal/biz/advertising_usecase.h"
#include "internal/biz/content_check.h"
#include "internal/repo/admin_repo.h"
#include "internal/repo/advertising_repo.h"
#include "internal/service/advertising_service.h"
#include "lumenreel/v1/advertising/advertising.pb.h"
#include "tests/unit/support/engine_fixture.h"

namespace lr::advtest {

namespace pb = ::api::duvevi_vovi::v1::advertising;

// Answers every question with the scripted result and records who asked.
class FakeContentCheck final : public biz::ContentCheck {
 public:
  struct Asked {
    int64_t id;
    int32_t type;
  };

  Result<bool> CheckContentCanDelete(int64_t content_id, int32_t content_type) const override {
    std::lock_guard<std::mutex> lock(mu_);
    asked_.push_back({content_id, content_type});
    return answer_;
  }
  void Answer(Result<bool> answer) {
    std::lock_guard<std::mutex> lock(mu_);
    answer_ = std::move(answer);
  }
  std::vector<Asked> asked() const {
    std::lock_guard<std::mutex> lock(mu_);
    return asked_;
  }

 private:
  mutable std::mutex mu_;
  Result<bool> answer_ = false;       // guarded by mu_
  mutable std::vector<Asked> asked_;  // guarded by mu_
};

class AdvertisingFixture : public lr::testing::EngineFixture {
 protected:
  void SetUp() override;

  // A context whose verified token names the account.
  static Ctx As(int64_t admin_id);
  // The seeded super admin's context.
  Ctx Admin();
  int64_t AdminId();

  // Adds a library through the use case and returns its identifier.
  int64_t AddLibrary(const std::string& name, int32_t status = 1);
  // Adds an advertisement through the use case.
  Error AddAd(int64_t library, int32_t kind, const std::string& name, int32_t status = 1,
              std::vector<int64_t> positions = {}, int32_t show_time = 0);
  // The live advertisement of the library with that name.
  int64_t AdId(int64_t library, const std::string& name);
  int64_t AdColumn(int64_t id, const std::string& column);

  std::shared_ptr<repo::AdvertisingRepo> adv_repo_;
  std::shared_ptr<repo::AdminRepo> admin_repo_;
  std::shared_ptr<FakeContentCheck> check_ = std::make_shared<FakeContentCheck>();
  std::shared_ptr<biz::AdvertisingUseCase> uc_;
  // The use case behind its service, which maps the messages.
  std::shared_ptr<service::AdvertisingSrvService> srv_;
};

// The status, reason and message of a failure ("ok" for none), for one comparison.
inline std::string Failure(const Error& err) {
  if (!err) return "ok";
  return std::to_string(err.HttpStatus()) + " " + err.reason() + " " + err.message();
}
template <class T>
std::string Failure(const Result<T>& r) {
  return r.ok() ? "ok" : Failure(r.error());
}

}  // namespace lr::advtest
