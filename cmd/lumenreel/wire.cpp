#include "cmd/lumenreel/wire.h"

#include <memory>
#include <vector>

#include "common/log/log.h"
#include "conf/conf.pb.h"
#include "internal/conf/app_settings.h"
#include "internal/biz/admin_usecase.h"
#include "internal/biz/domain_replace_usecase.h"
#include "internal/biz/offline_platform_info.h"
#include "internal/biz/system_conf_usecase.h"
#include "internal/biz/upgrade_usecase.h"
#include "internal/data/admin_repo.h"
#include "internal/data/data.h"
#include "internal/data/domain_replace_repo.h"
#include "internal/data/system_repo.h"
#include "internal/global/global.h"
#include "lumenreel/v1/system/system.pb.h"
#include "internal/server/http/http_server.h"
#include "internal/server/routes.h"
#include "internal/service/admin_service.h"
#include "internal/service/system_service.h"
#include "internal/util/log/app_log.h"

namespace lr::cmd {
namespace {

// Every component made here, kept alive until the server that calls them is gone.
using Components = std::vector<std::shared_ptr<const void>>;

// The run loop's face of the HTTP server.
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

std::optional<http::HttpSettings> HttpSettingsOf(const kratos::api::Bootstrap& bc) {
  if (!bc.has_server() || !bc.server().has_http()) return std::nullopt;
  return http::HttpSettings{bc.server().http().addr(), bc.server().http().timeout()};
}

}  // namespace

Result<Wired> WireApp(const kratos::api::Bootstrap& bc, std::shared_ptr<applog::Logger> log,
                      AppInfo info) {
  const Ctx ctx = Ctx::Background();

  // 1. The data-layer root.
  data::DataSettings data_settings;
  data_settings.admin_password = conf::AdminPassword(bc);
  auto data_bundle = data::NewData(bc.has_data() ? &bc.data() : nullptr, data_settings);
  if (!data_bundle.ok()) return data_bundle.error();
  std::shared_ptr<data::Data> root = data_bundle->data;
  std::function<void()> cleanup = data_bundle->cleanup;

  // 2-25. Repositories, use cases and services, one instance each, in the wiring order.
  server::Services services;
  Components components;

  // The admin chain: repository, use case (with the nightly token purge) and service.
  std::shared_ptr<repo::AdminRepo> admin_repo = data::NewAdminRepo(root);
  biz::AdminSettings admin_settings;
  admin_settings.jwt_key = conf::JwtKey(bc);
  admin_settings.initial_password = conf::AdminPassword(bc);
  admin_settings.captcha_font = conf::CaptchaFont(bc);
  auto admin_usecase = std::make_shared<biz::AdminUsecase>(
      admin_repo, root->GetCache(), std::make_shared<biz::OfflinePlatformInfo>(),
      std::move(admin_settings));
  admin_usecase->CornClearToken();
  auto admin_service = std::make_shared<service::AdminSrvService>(admin_usecase);
  services.admin = admin_service.get();
  components.push_back(admin_service);

  // The settings chain: repository, use case and service.
  std::shared_ptr<repo::SystemConfigRepo> system_repo = data::NewSystemRepo(root);
  auto system_conf_usecase = std::make_shared<biz::SystemConfUseCase>(root, system_repo);
  auto upgrade_usecase = std::make_shared<biz::UpgradeUseCase>();
  auto domain_replace_usecase =
      std::make_shared<biz::DomainReplaceUseCase>(data::NewDomainReplaceRepo(root));
  auto system_service = std::make_shared<service::SystemSrvService>(
      system_conf_usecase, upgrade_usecase, domain_replace_usecase);
  services.system = system_service.get();
  components.push_back(system_service);

  // 26. The HTTP server with every route.
  server::Routes routes = server::BuildRoutes(services);
  http::HttpServerDeps deps;
  deps.http = HttpSettingsOf(bc);
  deps.static_dir = bc.server().static_();
  deps.operations = std::move(routes.operations);
  deps.plain = std::move(routes.plain);
  deps.token_exist = [admin = admin_service.get()](std::string_view token) {
    return admin->TokenIsExist(token);
  };
  deps.jwt_key = conf::JwtKey(bc);
  deps.log = log;
  deps.maintenance = [] { return global::InMaintenance(); };
  auto server = http::NewHTTPServer(std::move(deps));
  if (!server.ok()) return server.error();

  // 27. The platform link.
  auto station_code = [system_conf_usecase, ctx]() -> Result<std::string> {
    auto base = system_conf_usecase->GetBaseConf(ctx);
    if (!base.ok()) return base.error();
    return base->cms_code();
  };
  if (Error err = global::InitGlobalInfo(bc.srv_configure(), conf::PlatformKey(bc), station_code,
                                         *log)) {
    cleanup();
    return err;
  }

  // 28. The application object.
  Wired wired;
  wired.app = std::make_unique<App>(std::move(info),
                                    std::make_unique<HttpRunner>(std::move(*server), std::move(components)));
  wired.cleanup = std::move(cleanup);
  wired.report = [root] { data::LogCounters(*root); };
  return wired;
}

}  // namespace lr::cmd
