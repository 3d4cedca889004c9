#include "cmd/lumenreel/wire.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/log/log.h"
#include "conf/conf.pb.h"
#include "internal/biz/admin_usecase.h"
#include "internal/biz/advertising_usecase.h"
#include "internal/biz/content_check.h"
#include "internal/biz/domain_replace_usecase.h"
#include "internal/biz/offline_platform_info.h"
#include "internal/biz/system_conf_usecase.h"
#include "internal/biz/upgrade_usecase.h"
#include "internal/conf/app_settings.h"
#include "internal/data/admin_repo.h"
#include "internal/data/advertising_repo.h"
#include "internal/data/data.h"
#include "internal/data/domain_replace_repo.h"
#include "internal/data/system_repo.h"
#include "internal/global/global.h"
#include "internal/server/http/http_server.h"
#include "internal/server/routes.h"
#include "internal/service/admin_service.h"
#include "internal/service/advertising_service.h"
#include "internal/service/system_service.h"
#include "internal/util/log/app_log.h"
#include "internal/xerror/xerror.h"
#include "lumenreel/v1/system/system.pb.h"

namespace lr::cmd {
namespace {

// How long a stop waits for the requests in flight; the server and the run loop share it.
constexpr std::chrono::seconds kStopLimit{10};

// Every component made here, kept alive until the server that calls them is gone.
using Components = std::vector<std::shared_ptr<const void>>;

// What the chains hand to the HTTP server: the services behind the routes and their owners.
struct Chains {
  server::Services services;
  Components components;
};

// The run loop's face of the HTTP server, which was built with the same stop limit.
class HttpRunner final : public Server {
 public:
  HttpRunner(std::unique_ptr<http::HttpServer> server, Components components)
      : components_(std::move(components)), server_(std::move(server)) {}
  Error Start() override { return server_->Start(); }
  Error Stop(std::chrono::seconds) override { return server_->Stop(); }

 private:
  Components components_;  // declared first: destroyed after the server
  std::unique_ptr<http::HttpServer> server_;
};

// Runs the data layer's clean-up when the wiring fails after the data layer was made.
class CleanupOnFailure {
 public:
  explicit CleanupOnFailure(std::function<void()> cleanup) : cleanup_(std::move(cleanup)) {}
  ~CleanupOnFailure() {
    if (cleanup_) cleanup_();
  }
  CleanupOnFailure(const CleanupOnFailure&) = delete;
  CleanupOnFailure& operator=(const CleanupOnFailure&) = delete;
  // The wiring succeeded: the clean-up is the caller's to run.
  std::function<void()> Release() { return std::exchange(cleanup_, nullptr); }

 private:
  std::function<void()> cleanup_;
};

// The admin chain: use case (with the nightly token purge) and service over the one admin
// repository.
std::shared_ptr<service::AdminSrvService> WireAdmin(
    const kratos::api::Bootstrap& bc, const std::shared_ptr<data::Data>& root,
    const std::shared_ptr<repo::AdminRepo>& admin_repo, Chains& chains) {
  biz::AdminSettings settings;
  settings.jwt_key = conf::JwtKey(bc);
  settings.initial_password = conf::AdminPassword(bc);
  settings.captcha_font = conf::CaptchaFont(bc);
  auto usecase = std::make_shared<biz::AdminUsecase>(admin_repo, root, root->GetCache(),
                                                     std::make_shared<biz::OfflinePlatformInfo>(),
                                                     std::move(settings));
  usecase->CornClearToken();
  auto service = std::make_shared<service::AdminSrvService>(usecase);
  chains.services.admin = service.get();
  chains.components.push_back(service);
  return service;
}

// The settings chain: the settings repository and use case, version and online upgrade, and
// domain replacement behind the one system service.
std::shared_ptr<biz::SystemConfUseCase> WireSystem(const std::shared_ptr<data::Data>& root,
                                                   Chains& chains) {
  auto system_conf = std::make_shared<biz::SystemConfUseCase>(root, data::NewSystemRepo(root));
  auto upgrade = std::make_shared<biz::UpgradeUseCase>();
  auto domain_replace =
      std::make_shared<biz::DomainReplaceUseCase>(data::NewDomainReplaceRepo(root));
  auto service = std::make_shared<service::SystemSrvService>(system_conf, upgrade, domain_replace);
  chains.services.system = service.get();
  chains.components.push_back(service);
  return system_conf;
}

// STAND-IN, to be replaced at merge by the platform link's content check: answers as a link that
// never learnt a webmaster address does (500 "SYSTEM_ERROR" "系统内部错误"), sending nothing, so
// every library delete that reaches the platform question is refused.
class NoWebmasterContentCheck final : public biz::ContentCheck {
 public:
  Result<bool> CheckContentCanDelete(int64_t, int32_t) const override {
    return xerror::SystemErr.Error();
  }
};

// The advertising chain: the one advertising repository (returned for the other holders), its
// use case and service.
std::shared_ptr<repo::AdvertisingRepo> WireAdvertising(
    const std::shared_ptr<data::Data>& root, std::shared_ptr<const repo::AdminRepo> admin_repo,
    std::shared_ptr<const biz::ContentCheck> content_check, Chains& chains) {
  std::shared_ptr<repo::AdvertisingRepo> adv_repo = data::NewAdvertisingRepo(root);
  auto usecase = std::make_shared<biz::AdvertisingUseCase>(adv_repo, std::move(admin_repo), root,
                                                           std::move(content_check));
  auto service = std::make_shared<service::AdvertisingSrvService>(usecase);
  chains.services.advertising = service.get();
  chains.components.push_back(service);
  return adv_repo;
}

// The HTTP server with every route; the admin service answers the token check.
Result<std::unique_ptr<http::HttpServer>> WireHttpServer(
    const kratos::api::Bootstrap& bc, const Chains& chains,
    std::shared_ptr<const service::AdminSrvService> admin, std::shared_ptr<applog::Logger> log) {
  server::Routes routes = server::BuildRoutes(chains.services);
  http::HttpServerDeps deps;
  if (bc.has_server() && bc.server().has_http()) {
    deps.http = http::HttpSettings{bc.server().http().addr(), bc.server().http().timeout()};
  }
  deps.static_dir = bc.server().static_();
  deps.operations = std::move(routes.operations);
  deps.plain = std::move(routes.plain);
  deps.token_exist = [admin = std::move(admin)](std::string_view token) {
    return admin->TokenIsExist(token);
  };
  deps.jwt_key = conf::JwtKey(bc);
  deps.log = std::move(log);
  deps.maintenance = [] { return global::InMaintenance(); };
  deps.stop_timeout = kStopLimit;
  return http::NewHTTPServer(std::move(deps));
}

// The platform link, which reads the station check code from the base settings.
Error WirePlatformLink(const kratos::api::Bootstrap& bc,
                       std::shared_ptr<const biz::SystemConfUseCase> system_conf,
                       applog::Logger& log) {
  auto station_code = [system_conf = std::move(system_conf)]() -> Result<std::string> {
    auto base = system_conf->GetBaseConf(Ctx::Background());
    if (!base.ok()) return base.error();
    return base->cms_code();
  };
  return global::InitGlobalInfo(bc.srv_configure(), conf::PlatformKey(bc), station_code, log);
}

}  // namespace

Result<Wired> WireApp(const kratos::api::Bootstrap& bc, std::shared_ptr<applog::Logger> log,
                      AppInfo info) {
  data::DataSettings data_settings;
  data_settings.admin_password = conf::AdminPassword(bc);
  auto data_bundle = data::NewData(bc.has_data() ? &bc.data() : nullptr, data_settings);
  if (!data_bundle.ok()) return data_bundle.error();
  CleanupOnFailure cleanup(data_bundle->cleanup);
  const std::shared_ptr<data::Data> root = data_bundle->data;

  // One instance of every repository, use case and service, chain by chain.
  Chains chains;
  std::shared_ptr<repo::AdminRepo> admin_repo = data::NewAdminRepo(root);
  auto admin = WireAdmin(bc, root, admin_repo, chains);
  auto system_conf = WireSystem(root, chains);
  // The page templates and the platform endpoints hold the same advertising repository.
  [[maybe_unused]] auto adv_repo =
      WireAdvertising(root, admin_repo, std::make_shared<NoWebmasterContentCheck>(), chains);

  auto server = WireHttpServer(bc, chains, admin, log);
  if (!server.ok()) return server.error();
  if (Error err = WirePlatformLink(bc, system_conf, *log)) return err;
  global::ApplyTestPlatformEnable();

  Wired wired;
  wired.app = std::make_unique<App>(
      std::move(info),
      std::make_unique<HttpRunner>(std::move(*server), std::move(chains.components)), kStopLimit);
  wired.cleanup = cleanup.Release();
  return wired;
}

}  // namespace lr::cmd
