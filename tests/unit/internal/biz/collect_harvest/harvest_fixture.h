// The catalogue on each engine with a scripted seed site and a Douban gateway that finds
// nothing, both on loopback, and the repositories a harvest writes through.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "internal/biz/collect_harvest.h"
#include "internal/data/sql_collect_repo.h"
#include "internal/data/sql_extra_repo.h"
#include "internal/data/sql_person_repo.h"
#include "internal/data/sql_system_config_repo.h"
#include "internal/data/sql_video_repo.h"
#include "internal/global/platform_state.h"
#include "internal/util/playurl/play_url_json.h"
#include "tests/support/fake_http/fake_http_server.h"
#include "tests/support/fake_seed_site/fake_seed_site.h"
#include "tests/unit/internal/biz/catalogue/catalogue_fixture.h"

namespace lr::biz {

class HarvestFixture : public cataloguetest::CatalogueFixture {
 protected:
  // The site the harvested videos land on and the collect source they come from.
  static constexpr int64_t kSite = 7;
  static constexpr int64_t kSource = 5001;

  void SetUp() override {
    CatalogueFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    collect_repo_ = data::NewCollectRepo(data_);
    state_->SetDoubanUrls({douban_.Address() + "/movie", "", douban_.Address()});
    douban_.On("GET", "/movie", lr::testing::Reply(200, R"({"count":0,"movies":[]})"));
  }

  // The harvest's repositories on the test's database.
  HarvestDeps HarvestRepos() const {
    HarvestDeps deps;
    deps.collect_repo = collect_repo_;
    deps.video_repo = data::NewVideoRepo(data_);
    deps.extra_repo = data::NewExtraRepo(data_);
    deps.person_repo = data::NewPersonRepo(data_);
    deps.system_repo = data::NewSystemRepo(data_);
    deps.data = data_;
    deps.platform = state_;
    return deps;
  }

  // The film-data addresses of the harvest, pointing at the fake Douban gateway.
  std::shared_ptr<global::PlatformState> state_ = std::make_shared<global::PlatformState>();

  // A video's play sources as "L[/u1,/u2] M[/u3]" (empty when they do not decode).
  static std::string PlayLines(const std::string& play_url) {
    auto sources = playurl::Decode(play_url);
    std::string out;
    for (const auto& s : sources.ok() ? *sources : playurl::PlayUrlList()) {
      if (!out.empty()) out += ' ';
      out += s.name() + "[";
      for (int i = 0; i < s.urls_size(); ++i) out += (i > 0 ? "," : "") + s.urls(i).url();
      out += "]";
    }
    return out;
  }

  lr::testing::FakeSeedSite seed_;
  lr::testing::FakeHttpServer douban_;
  std::shared_ptr<repo::CollectRepo> collect_repo_;
};

}  // namespace lr::biz
