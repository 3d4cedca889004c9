#include "cmd/lumenreel/wire.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/db/handle.h"
#include "common/log/log.h"
#include "conf/conf.pb.h"
#include "internal/biz/admin_usecase.h"
#include "internal/biz/advertising_usecase.h"
#include "internal/biz/app/app_usecase.h"
#include "internal/biz/backups_usecase.h"
#include "internal/biz/chaptered_items.h"
#include "internal/biz/chaptered_usecase.h"
#include "internal/biz/collect_harvest.h"
#include "internal/biz/collect_usecase.h"
#include "internal/biz/common_usecase.h"
#include "internal/biz/content_check.h"
#include "internal/biz/content_check_usecase.h"
#include "internal/biz/domain_replace_usecase.h"
#include "internal/biz/douban_gateway.h"
#include "internal/biz/harvest_runner.h"
#include "internal/biz/link_platform_info.h"
#include "internal/biz/play_line_usecase.h"
#include "internal/biz/site_usecase.h"
#include "internal/biz/system_conf_usecase.h"
#include "internal/biz/tag_usecase.h"
#include "internal/biz/taxonomy_content.h"
#include "internal/biz/taxonomy_usecase.h"
#include "internal/biz/template_usecase.h"
#include "internal/biz/upgrade_usecase.h"
#include "internal/biz/video_area_usecase.h"
#include "internal/biz/video_douban_usecase.h"
#include "internal/biz/video_option_usecase.h"
#include "internal/biz/video_person_categ_usecase.h"
#include "internal/biz/video_person_import_usecase.h"
#include "internal/biz/video_person_usecase.h"
#include "internal/biz/video_role_usecase.h"
#include "internal/biz/video_video_usecase.h"
#include "internal/conf/app_settings.h"
#include "internal/data/app/sql_app_repo.h"
#include "internal/data/cache_harvest_progress_repo.h"
#include "internal/data/data.h"
#include "internal/data/sql_admin_repo.h"
#include "internal/data/sql_advertising_repo.h"
#include "internal/data/sql_album_repo.h"
#include "internal/data/sql_area_repo.h"
#include "internal/data/sql_article_repo.h"
#include "internal/data/sql_backups_repo.h"
#include "internal/data/sql_categ_repo.h"
#include "internal/data/sql_collect_repo.h"
#include "internal/data/sql_domain_replace_repo.h"
#include "internal/data/sql_extra_repo.h"
#include "internal/data/sql_keyword_repo.h"
#include "internal/data/sql_lease.h"
#include "internal/data/sql_option_repo.h"
#include "internal/data/sql_person_repo.h"
#include "internal/data/sql_picture_repo.h"
#include "internal/data/sql_role_repo.h"
#include "internal/data/sql_site_repo.h"
#include "internal/data/sql_system_config_repo.h"
#include "internal/data/sql_tag_repo.h"
#include "internal/data/sql_template_repo.h"
#include "internal/data/sql_types_repo.h"
#include "internal/data/sql_video_repo.h"
#include "internal/global/platform_link.h"
#include "internal/global/platform_state.h"
#include "internal/global/stored_settings.h"
#include "internal/server/http/http_server.h"
#include "internal/server/middleware/token_check.h"
#include "internal/server/routes.h"
#include "internal/service/admin_routes.h"
#include "internal/service/admin_service.h"
#include "internal/service/advertising_routes.h"
#include "internal/service/advertising_service.h"
#include "internal/service/app/app_routes.h"
#include "internal/service/app/app_service.h"
#include "internal/service/article_routes.h"
#include "internal/service/article_service.h"
#include "internal/service/article_taxonomy_services.h"
#include "internal/service/backups_routes.h"
#include "internal/service/backups_service.h"
#include "internal/service/collect_routes.h"
#include "internal/service/collect_service.h"
#include "internal/service/common/common_service.h"
#include "internal/service/picture_routes.h"
#include "internal/service/picture_service.h"
#include "internal/service/picture_taxonomy_services.h"
#include "internal/service/site_routes.h"
#include "internal/service/site_service.h"
#include "internal/service/system_routes.h"
#include "internal/service/system_service.h"
#include "internal/service/tag_routes.h"
#include "internal/service/tag_service.h"
#include "internal/service/taxonomy_routes.h"
#include "internal/service/template_routes.h"
#include "internal/service/template_service.h"
#include "internal/service/video_area_routes.h"
#include "internal/service/video_area_service.h"
#include "internal/service/video_option_routes.h"
#include "internal/service/video_option_service.h"
#include "internal/service/video_person_routes.h"
#include "internal/service/video_person_service.h"
#include "internal/service/video_role_routes.h"
#include "internal/service/video_role_service.h"
#include "internal/service/video_taxonomy_services.h"
#include "internal/service/video_video_routes.h"
#include "internal/service/video_video_service.h"
#include "internal/util/log/app_log.h"
#include "lumenreel/v1/system/system.pb.h"

namespace lr::cmd {
namespace {

// How long a stop waits for the requests in flight; the server and the run loop share it.
constexpr std::chrono::seconds kStopLimit{10};

// Every component made here, kept alive until the server that calls them is gone.
using Components = std::vector<std::shared_ptr<const void>>;

// The run loop's face of the HTTP server, which was built with the same stop limit.
class HttpRunner final : public Server {
 public:
  HttpRunner(std::unique_ptr<http::HttpServer> server, Components components)
      : components_(std::move(components)), server_(std::move(server)) {}
  Error Start() override { return server_->Start(); }
  Error Stop(std::chrono::seconds) override { return server_->Stop(); }
  bool Overran() const override { return server_->overran(); }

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

// What the chains are built from: the configuration, the data-layer root, the platform values,
// the repositories several chains hold and the use cases the plain endpoints reuse.
struct Shared {
  const lumenreel::conf::Bootstrap& bc;
  std::shared_ptr<data::Data> root;
  std::shared_ptr<global::PlatformState> platform;
  std::shared_ptr<repo::AdminRepo> admin_repo = data::NewAdminRepo(root);
  std::shared_ptr<repo::VideoRepo> video_repo = data::NewVideoRepo(root);
  std::shared_ptr<repo::OptionRepo> option_repo = data::NewOptionRepo(root);
  std::shared_ptr<repo::CategRepo> categ_repo = data::NewCategRepo(root);
  std::shared_ptr<repo::TypesRepo> type_repo = data::NewTypesRepo(root);
  std::shared_ptr<repo::AlbumRepo> album_repo = data::NewAlbumRepo(root);
  std::shared_ptr<repo::AreaRepo> area_repo = data::NewAreaRepo(root);
  std::shared_ptr<repo::TagRepo> tag_repo = data::NewTagRepo(root);
  std::shared_ptr<repo::ExtraRepo> extra_repo = data::NewExtraRepo(root);
  std::shared_ptr<repo::KeywordRepo> keyword_repo = data::NewKeywordRepo(root);
  std::shared_ptr<repo::PersonRepo> person_repo = data::NewPersonRepo(root);
  std::shared_ptr<repo::RoleRepo> role_repo = data::NewRoleRepo(root);
  std::shared_ptr<repo::PictureRepo> picture_repo = data::NewPictureRepo(root);
  std::shared_ptr<repo::ArticleRepo> article_repo = data::NewArticleRepo(root);
  std::shared_ptr<repo::SystemConfigRepo> system_repo = data::NewSystemRepo(root);
  std::shared_ptr<repo::SiteRepo> site_repo = data::NewSiteRepo(root);
  std::shared_ptr<repo::TemplateRepo> template_repo = data::NewTemplateRepo(root);
  // The collection sources and tasks; the site list counts a site's tasks through it.
  std::shared_ptr<repo::CollectRepo> collect_repo = data::NewCollectRepo(root);
  // The page templates and the platform endpoints hold the same advertising repository.
  std::shared_ptr<repo::AdvertisingRepo> adv_repo = data::NewAdvertisingRepo(root);
  // Asks the platform before a site, template or advertising library is deleted.
  std::shared_ptr<const biz::ContentCheck> content_check =
      std::make_shared<const biz::ContentCheckUseCase>(conf::PlatformKey(bc), platform);
  std::shared_ptr<const biz::SystemConfUseCase> system_conf{};  // the upload settings
  // The areas, behind their service and the area import.
  std::shared_ptr<const biz::VideoAreaUseCase> areas =
      std::make_shared<const biz::VideoAreaUseCase>(area_repo, root);
  std::shared_ptr<const biz::TagUseCase> tag_usecase{};  // the tag import
};

// Keeps the service alive with the other components and adds its routes to the table.
template <class S, class... Args>
std::shared_ptr<const S> Serve(Chains& chains, Args&&... args) {
  auto service = std::make_shared<const S>(std::forward<Args>(args)...);
  chains.services.Add(*service);
  chains.components.push_back(service);
  return service;
}

// Operators: accounts, sign-in and the nightly token purge. The service answers the token check.
void WireAdmin(const Shared& s, Chains& chains) {
  biz::AdminSettings settings;
  settings.jwt_key = conf::JwtKey(s.bc);
  settings.initial_password = conf::AdminPassword(s.bc);
  settings.captcha_font = conf::CaptchaFont(s.bc);
  auto usecase = std::make_shared<biz::AdminUseCase>(
      s.admin_repo, s.root, s.root->GetCache(), std::make_shared<biz::LinkPlatformInfo>(s.platform),
      std::move(settings));
  usecase->CronClearToken();
  chains.admin = Serve<service::AdminSrvService>(chains, std::move(usecase));
}

void WireAdvertising(const Shared& s, Chains& chains) {
  Serve<service::AdvertisingSrvService>(
      chains,
      std::make_shared<biz::AdvertisingUseCase>(s.adv_repo, s.admin_repo, s.root, s.content_check));
}

// The settings, the version and online upgrade, and domain replacement behind one service.
void WireSystem(Shared& s, Chains& chains) {
  s.system_conf = std::make_shared<biz::SystemConfUseCase>(s.root, s.system_repo, s.platform);
  biz::UpgradeSettings upgrade_settings;
  upgrade_settings.max_download_bytes = conf::UpgradeMaxBytes(s.bc);
  Serve<service::SystemSrvService>(
      chains, s.system_conf, std::make_shared<biz::PlayLineUseCase>(s.root, s.system_repo),
      std::make_shared<biz::UpgradeUseCase>(s.platform, std::move(upgrade_settings)),
      std::make_shared<biz::DomainReplaceUseCase>(data::NewDomainReplaceRepo(s.root)));
}

// The harvests: one harvester over the shared repositories and the runner of operators' runs,
// which the shutdown stops and joins before the data layer closes.
void WireHarvests(const Shared& s, biz::CollectUseCaseDeps& deps, Chains& chains) {
  auto runner = std::make_shared<biz::HarvestRunner>();
  biz::HarvestDeps harvest;
  harvest.collect_repo = s.collect_repo;
  harvest.video_repo = s.video_repo;
  harvest.extra_repo = s.extra_repo;
  harvest.person_repo = s.person_repo;
  harvest.system_repo = s.system_repo;
  harvest.data = s.root;
  harvest.progress = data::NewHarvestProgressRepo(s.root);
  deps.progress = harvest.progress;
  harvest.platform = s.platform;
  harvest.seed.max_body = static_cast<size_t>(conf::SeedSiteMaxBytes(s.bc));
  harvest.stop = runner->StopFlag();
  harvest.seed.cancel = runner->StopFlag();
  deps.harvester = std::make_shared<const biz::Harvester>(std::move(harvest));
  deps.harvest_runner = runner;
  chains.stop_before_close.emplace_back([runner] { runner->Stop(); });
}

// Collection: sources, tasks, logs and the harvests, over the shared catalogue repositories.
void WireCollect(const Shared& s, Chains& chains) {
  biz::CollectUseCaseDeps deps;
  deps.data = s.root;
  deps.collect_repo = s.collect_repo;
  deps.site_repo = s.site_repo;
  deps.video_repo = s.video_repo;
  deps.person_repo = s.person_repo;
  deps.extra_repo = s.extra_repo;
  deps.system_repo = s.system_repo;
  // SQLite serves one process: a harvest left at 3 when it starts belongs to no live run.
  deps.one_process = s.root->MainDB()->dialect() == db::Dialect::kSqlite;
  WireHarvests(s, deps, chains);
  auto usecase = std::make_shared<const biz::CollectUseCase>(std::move(deps));
  // After the runner has raised the stop flag: scheduled runs end early too, and none starts.
  chains.stop_before_close.emplace_back([usecase] { usecase->StopSchedule(); });
  Serve<service::CollectSrvService>(chains, std::move(usecase));
}

// The page templates; the delete asks the platform.
void WireTemplate(const Shared& s, Chains& chains) {
  Serve<service::TemplateSrvService>(
      chains, std::make_shared<biz::TemplateUseCase>(s.template_repo, s.root, s.content_check));
}

// The public front-end API: no state, no cache.
void WireFrontEnd(const Shared& s, Chains& chains) {
  Serve<service::AppService>(chains, std::make_shared<biz::AppUseCase>(data::NewAppRepo(s.root)));
}

void WireSites(const Shared& s, Chains& chains) {
  biz::SiteUseCaseDeps deps;
  deps.site_repo = s.site_repo;
  deps.video_repo = s.video_repo;
  deps.option_repo = s.option_repo;
  deps.picture_repo = s.picture_repo;
  deps.article_repo = s.article_repo;
  deps.admin_repo = s.admin_repo;
  deps.collect_repo = s.collect_repo;
  deps.content_check = s.content_check;
  deps.data = s.root;
  Serve<service::SiteServiceService>(chains,
                                     std::make_shared<const biz::SiteUseCase>(std::move(deps)));
}

void WireTags(Shared& s, Chains& chains) {
  s.tag_usecase = std::make_shared<const biz::TagUseCase>(s.tag_repo);
  Serve<service::TagServiceService>(chains, s.tag_usecase);
}

void WireBackups(const Shared& s, Chains& chains) {
  biz::BackupsSettings settings;
  settings.sql_path = s.bc.data().sql_path();
  Serve<service::BackupsSrvService>(chains, std::make_shared<biz::BackupsUseCase>(
                                                data::NewBackupsRepo(s.root), std::move(settings)));
}

// One module's categories, types and albums over the shared taxonomy repositories.
std::shared_ptr<const biz::TaxonomyUseCase> TaxonomyOf(
    const Shared& s, const biz::TaxonomyModule& module,
    std::shared_ptr<const biz::TaxonomyContent> content) {
  return std::make_shared<const biz::TaxonomyUseCase>(
      module, biz::TaxonomyUseCaseDeps{.content = std::move(content),
                                       .album_repo = s.album_repo,
                                       .categ_repo = s.categ_repo,
                                       .type_repo = s.type_repo,
                                       .data = s.root});
}

// The video module: its taxonomy, areas, catalogue, year and language lists, persons and roles,
// with the Douban lookups the video and person forms share.
void WireVideos(const Shared& s, Chains& chains) {
  biz::DoubanLimits douban_limits;
  douban_limits.max_body = static_cast<size_t>(conf::DoubanMaxBytes(s.bc));
  auto douban = std::make_shared<const biz::VideoDoubanUseCase>(
      s.person_repo, s.area_repo, s.system_repo, douban_limits, s.platform);
  auto taxonomy =
      TaxonomyOf(s, biz::kVideoTaxonomy, biz::NewVideoTaxonomyContent(s.video_repo, s.categ_repo));
  Serve<service::VideoAlbumServiceService>(chains, taxonomy);
  Serve<service::VideoAreaServiceService>(chains, s.areas);
  Serve<service::VideoCategServiceService>(chains, taxonomy);
  Serve<service::VideoVideoServiceService>(
      chains,
      std::make_shared<const biz::VideoVideoUseCase>(
          biz::VideoVideoUseCaseDeps{.video_repo = s.video_repo,
                                     .album_repo = s.album_repo,
                                     .type_repo = s.type_repo,
                                     .tag_repo = s.tag_repo,
                                     .extra_repo = s.extra_repo,
                                     .keyword_repo = s.keyword_repo,
                                     .person_repo = s.person_repo,
                                     .system_repo = s.system_repo,
                                     .data = s.root}),
      douban);
  Serve<service::VideoOptionServiceService>(
      chains, std::make_shared<const biz::VideoOptionUseCase>(s.option_repo, s.root));
  Serve<service::VideoPersonServiceService>(
      chains, service::VideoPersonServiceDeps{
                  .persons = std::make_shared<const biz::VideoPersonUseCase>(
                      biz::VideoPersonUseCaseDeps{.person_repo = s.person_repo,
                                                  .tag_repo = s.tag_repo,
                                                  .extra_repo = s.extra_repo,
                                                  .keyword_repo = s.keyword_repo,
                                                  .system_repo = s.system_repo,
                                                  .data = s.root}),
                  .categs = std::make_shared<const biz::VideoPersonCategUseCase>(s.person_repo),
                  .import = std::make_shared<const biz::VideoPersonImportUseCase>(
                      s.person_repo, s.system_repo, "./share/file/celebrities.json", s.platform),
                  .douban = douban});
  Serve<service::VideoRoleServiceService>(
      chains, std::make_shared<const biz::VideoRoleUseCase>(s.role_repo, s.tag_repo, s.extra_repo,
                                                            s.keyword_repo, s.root));
  Serve<service::VideoTypeServiceService>(chains, taxonomy);
}

// One chaptered module's use case over its own content table and the shared album, type, tag,
// popularity, keyword and settings repositories.
std::shared_ptr<const biz::ChapteredUseCase> ChapteredUseCaseOf(
    const Shared& s, const biz::ChapteredModule& module,
    std::shared_ptr<const biz::ChapteredItems> items) {
  return std::make_shared<const biz::ChapteredUseCase>(
      module, biz::ChapteredUseCaseDeps{.items = std::move(items),
                                        .album_repo = s.album_repo,
                                        .type_repo = s.type_repo,
                                        .tag_repo = s.tag_repo,
                                        .extra_repo = s.extra_repo,
                                        .keyword_repo = s.keyword_repo,
                                        .system_repo = s.system_repo,
                                        .data = s.root});
}

void WireArticles(const Shared& s, Chains& chains) {
  auto usecase =
      ChapteredUseCaseOf(s, biz::kArticleChaptered, biz::NewArticleItems(s.article_repo));
  auto taxonomy =
      TaxonomyOf(s, biz::kArticleTaxonomy, biz::NewArticleTaxonomyContent(s.article_repo));
  Serve<service::ArticleAlbumServiceService>(chains, taxonomy);
  Serve<service::ArticleCategServiceService>(chains, taxonomy);
  Serve<service::ArticleSrvService>(chains, usecase);
  Serve<service::ArticleTypeServiceService>(chains, taxonomy);
}

void WirePictures(const Shared& s, Chains& chains) {
  auto usecase =
      ChapteredUseCaseOf(s, biz::kPictureChaptered, biz::NewPictureItems(s.picture_repo));
  auto taxonomy =
      TaxonomyOf(s, biz::kPictureTaxonomy, biz::NewPictureTaxonomyContent(s.picture_repo));
  Serve<service::PictureSrvService>(chains, usecase);
  Serve<service::PictureAlbumServiceService>(chains, taxonomy);
  Serve<service::PictureCategServiceService>(chains, taxonomy);
  Serve<service::PictureTypeServiceService>(chains, taxonomy);
}

// The plain endpoints: uploads, imports over the tag and video use cases, and the platform's
// key-protected calls over the shared repositories.
void WireCommon(const Shared& s, Chains& chains) {
  service::common::CommonServiceDeps deps;
  deps.conf = s.system_conf;
  deps.common =
      std::make_shared<const biz::CommonUseCase>(s.site_repo, s.template_repo, s.adv_repo);
  deps.admin_repo = s.admin_repo;
  deps.tags = s.tag_usecase;
  deps.areas = s.areas;
  deps.link_key = conf::PlatformKey(s.bc);
  deps.jwt_key = conf::JwtKey(s.bc);
  deps.package_max_bytes = static_cast<uint64_t>(conf::PackageMaxBytes(s.bc));
  deps.check_token = middleware::RequestTokenCheck(
      [admin_repo = s.admin_repo](std::string_view token) {
        return admin_repo->TokenExist(Ctx::Background(), token);
      },
      conf::JwtKey(s.bc));
  auto service = std::make_shared<const service::common::CommonService>(std::move(deps));
  chains.services.AddPlain(service->PlainEndpoints());
  chains.components.push_back(service);
}

// The HTTP server with every route; the admin service answers the token check.
Result<std::unique_ptr<http::HttpServer>> WireHttpServer(
    const lumenreel::conf::Bootstrap& bc, const Chains& chains,
    std::shared_ptr<const global::PlatformState> platform, std::shared_ptr<applog::Logger> log) {
  server::Routes routes = server::BuildRoutes(chains.services);
  http::HttpServerDeps deps;
  if (bc.has_server() && bc.server().has_http()) {
    deps.http = http::HttpSettings{bc.server().http().addr(), bc.server().http().timeout()};
  }
  deps.static_dir = bc.server().static_();
  deps.operations = std::move(routes.operations);
  deps.plain = std::move(routes.plain);
  deps.token_exist = [admin = chains.admin](std::string_view token) {
    return admin->TokenIsExist(token);
  };
  deps.jwt_key = conf::JwtKey(bc);
  deps.log = std::move(log);
  deps.maintenance = [platform = std::move(platform)] { return platform->InMaintenance(); };
  deps.stop_timeout = kStopLimit;
  return http::NewHTTPServer(std::move(deps));
}

// The platform link, started once the HTTP server is built. Null when the server runs without it.
Result<std::shared_ptr<global::Global>> WirePlatformLink(
    const lumenreel::conf::Bootstrap& bc, std::shared_ptr<const repo::SystemConfigRepo> settings,
    std::shared_ptr<global::PlatformState> platform, std::shared_ptr<applog::Logger> log,
    std::shared_ptr<repo::Lease> lease, std::shared_ptr<repo::Cache> shared) {
  global::LinkDeps deps{std::move(settings), std::move(log),   conf::PlatformKey(bc),
                        std::move(platform), std::move(lease), std::move(shared)};
  auto link = global::InitGlobalInfo(bc.srv_configure(), std::move(deps));
  if (!link.ok()) return link.TakeError();
  return std::shared_ptr<global::Global>(std::move(*link));
}

}  // namespace

Chains WireChains(const lumenreel::conf::Bootstrap& bc, const std::shared_ptr<data::Data>& root,
                  const std::shared_ptr<global::PlatformState>& platform) {
  Shared s{.bc = bc, .root = root, .platform = platform};
  Chains chains;
  // In the order their routes are registered.
  WireAdmin(s, chains);
  WireAdvertising(s, chains);
  WireSystem(s, chains);
  WireCollect(s, chains);
  WireTemplate(s, chains);
  WireFrontEnd(s, chains);
  WireSites(s, chains);
  WireTags(s, chains);
  WireBackups(s, chains);
  WireVideos(s, chains);
  WireArticles(s, chains);
  WirePictures(s, chains);
  WireCommon(s, chains);  // over the settings, tag and area use cases
  chains.system_repo = s.system_repo;
  return chains;
}

Result<Wired> WireApp(const lumenreel::conf::Bootstrap& bc, std::shared_ptr<applog::Logger> log,
                      AppInfo info) {
  data::DataSettings data_settings;
  data_settings.admin_password = conf::AdminPassword(bc);
  auto data_bundle = data::NewData(bc.has_data() ? &bc.data() : nullptr, data_settings);
  if (!data_bundle.ok()) return data_bundle.error();
  CleanupOnFailure cleanup(data_bundle->cleanup);
  const std::shared_ptr<data::Data> root = data_bundle->data;

  // The platform-link values every chain shares.
  auto platform = std::make_shared<global::PlatformState>();
  platform->SetVersion(info.version);
  Chains chains = WireChains(bc, root, platform);
  // The station check code and the film-data settings come from the table at every use.
  global::ReadStoredSettings(*platform, chains.system_repo, log);
  auto server = WireHttpServer(bc, chains, platform, log);
  if (!server.ok()) return server.error();
  // The link's loops end before the data layer closes.
  // The status reply travels to the processes that do not report through the cache they share.
  auto link = WirePlatformLink(bc, chains.system_repo, platform, log,
                               data::NewLease(root, "lumenreel_platform_link"),
                               std::shared_ptr<repo::Cache>(root, &root->GetCache()));
  if (!link.ok()) return link.TakeError();
  std::function<void()> data_cleanup = cleanup.Release();
  if (!chains.stop_before_close.empty()) {
    data_cleanup = [stops = chains.stop_before_close, data_cleanup = std::move(data_cleanup)] {
      for (const auto& stop : stops) stop();
      data_cleanup();
    };
  }
  if (*link) {
    data_cleanup = [link = *link, data_cleanup = std::move(data_cleanup)] {
      link->Stop();
      data_cleanup();
    };
  }

  Wired wired;
  wired.app = std::make_unique<App>(
      std::move(info),
      std::make_unique<HttpRunner>(std::move(*server), std::move(chains.components)), kStopLimit);
  wired.cleanup = std::move(data_cleanup);
  wired.report = [root] { data::LogCounters(*root); };
  return wired;
}

}  // namespace lr::cmd
