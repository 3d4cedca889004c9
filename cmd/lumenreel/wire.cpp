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
#include "internal/biz/app/app_usecase.h"
#include "internal/biz/article_usecase.h"
#include "internal/biz/backups_usecase.h"
#include "internal/biz/collect_harvest.h"
#include "internal/biz/collect_usecase.h"
#include "internal/biz/common_usecase.h"
#include "internal/biz/content_check.h"
#include "internal/biz/content_check_usecase.h"
#include "internal/biz/domain_replace_usecase.h"
#include "internal/biz/douban_gateway.h"
#include "internal/biz/harvest_runner.h"
#include "internal/biz/link_platform_info.h"
#include "internal/biz/picture_usecase.h"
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
#include "internal/data/admin_repo.h"
#include "internal/data/advertising_repo.h"
#include "internal/data/album_repo.h"
#include "internal/data/app/app_repo.h"
#include "internal/data/area_repo.h"
#include "internal/data/article_repo.h"
#include "internal/data/backups_repo.h"
#include "internal/data/categ_repo.h"
#include "internal/data/collect_repo.h"
#include "internal/data/data.h"
#include "internal/data/domain_replace_repo.h"
#include "internal/data/extra_repo.h"
#include "internal/data/keyword_repo.h"
#include "internal/data/option_repo.h"
#include "internal/data/person_repo.h"
#include "internal/data/picture_repo.h"
#include "internal/data/role_repo.h"
#include "internal/data/site_repo.h"
#include "internal/data/system_repo.h"
#include "internal/data/tag_repo.h"
#include "internal/data/template_repo.h"
#include "internal/data/types_repo.h"
#include "internal/data/video_repo.h"
#include "internal/global/global.h"
#include "internal/global/platform_link.h"
#include "internal/server/http/http_server.h"
#include "internal/server/routes.h"
#include "internal/service/admin_service.h"
#include "internal/service/advertising_service.h"
#include "internal/service/app/app_service.h"
#include "internal/service/article_album_service.h"
#include "internal/service/article_categ_service.h"
#include "internal/service/article_service.h"
#include "internal/service/article_type_service.h"
#include "internal/service/backups_service.h"
#include "internal/service/collect_service.h"
#include "internal/service/common/common_service.h"
#include "internal/service/picture_album_service.h"
#include "internal/service/picture_categ_service.h"
#include "internal/service/picture_service.h"
#include "internal/service/picture_type_service.h"
#include "internal/service/site_service.h"
#include "internal/service/system_service.h"
#include "internal/service/tag_service.h"
#include "internal/service/template_service.h"
#include "internal/service/video_album_service.h"
#include "internal/service/video_area_service.h"
#include "internal/service/video_categ_service.h"
#include "internal/service/video_option_service.h"
#include "internal/service/video_person_service.h"
#include "internal/service/video_role_service.h"
#include "internal/service/video_type_service.h"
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

// The admin chain: the shared admin repository, use case (with the nightly token purge) and
// service.
std::shared_ptr<service::AdminSrvService> WireAdmin(
    const kratos::api::Bootstrap& bc, const std::shared_ptr<data::Data>& root,
    const std::shared_ptr<repo::AdminRepo>& admin_repo, Chains& chains) {
  biz::AdminSettings settings;
  settings.jwt_key = conf::JwtKey(bc);
  settings.initial_password = conf::AdminPassword(bc);
  settings.captcha_font = conf::CaptchaFont(bc);
  auto usecase = std::make_shared<biz::AdminUsecase>(admin_repo, root, root->GetCache(),
                                                     std::make_shared<biz::LinkPlatformInfo>(),
                                                     std::move(settings));
  usecase->CornClearToken();
  auto service = std::make_shared<service::AdminSrvService>(usecase);
  chains.services.admin = service.get();
  chains.components.push_back(service);
  return service;
}

// The settings chain: the settings repository and use case, version and online upgrade, and
// domain replacement behind the one system service.
std::shared_ptr<biz::SystemConfUseCase> WireSystem(const kratos::api::Bootstrap& bc,
                                                   const std::shared_ptr<data::Data>& root,
                                                   Chains& chains) {
  std::shared_ptr<repo::SystemConfigRepo> system_repo = data::NewSystemRepo(root);
  chains.system_repo = system_repo;
  auto system_conf = std::make_shared<biz::SystemConfUseCase>(root, system_repo);
  biz::UpgradeSettings upgrade_settings;
  upgrade_settings.max_download_bytes = conf::UpgradeMaxBytes(bc);
  auto upgrade = std::make_shared<biz::UpgradeUseCase>(std::move(upgrade_settings));
  auto domain_replace =
      std::make_shared<biz::DomainReplaceUseCase>(data::NewDomainReplaceRepo(root));
  auto service = std::make_shared<service::SystemSrvService>(system_conf, upgrade, domain_replace);
  chains.services.system = service.get();
  chains.components.push_back(service);
  return system_conf;
}

// The page-template chain: repository, use case and service. The delete asks the platform.
void WireTemplate(const std::shared_ptr<data::Data>& root,
                  std::shared_ptr<repo::TemplateRepo> template_repo,
                  std::shared_ptr<const biz::ContentCheck> content_check, Chains& chains) {
  auto usecase = std::make_shared<biz::TemplateUseCase>(std::move(template_repo), root,
                                                        std::move(content_check));
  auto service = std::make_shared<service::TemplateSrvService>(usecase);
  chains.services.page_template = service.get();
  chains.components.push_back(service);
}

// The front-end chain: repository, use case and service; no state, no cache.
void WireFrontEnd(std::shared_ptr<const data::Data> root, Chains& chains) {
  auto usecase = std::make_shared<biz::AppUseCase>(data::NewAppRepo(std::move(root)));
  auto service = std::make_shared<service::AppService>(std::move(usecase));
  chains.services.app = service.get();
  chains.components.push_back(service);
}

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

// The platform link, started once the HTTP server is built. Null when the server runs without it.
Result<std::shared_ptr<global::Global>> WirePlatformLink(
    const kratos::api::Bootstrap& bc, std::shared_ptr<const repo::SystemConfigRepo> settings,
    std::shared_ptr<applog::Logger> log) {
  global::LinkDeps deps{std::move(settings), std::move(log), conf::PlatformKey(bc)};
  auto link = global::InitGlobalInfo(bc.srv_configure(), std::move(deps));
  if (!link.ok()) return link.TakeError();
  return std::shared_ptr<global::Global>(std::move(*link));
}

// The backups chain: repository, use case and service.
std::shared_ptr<service::BackupsSrvService> WireBackups(const std::shared_ptr<data::Data>& root,
                                                        const kratos::api::Bootstrap& bc) {
  biz::BackupsSettings settings;
  settings.sql_path = bc.data().sql_path();
  auto usecase =
      std::make_shared<biz::BackupsUseCase>(data::NewBackupsRepo(root), std::move(settings));
  return std::make_shared<service::BackupsSrvService>(std::move(usecase));
}

// The instances several chains share.
struct Shared {
  std::shared_ptr<repo::AdminRepo> admin_repo;
  std::shared_ptr<repo::VideoRepo> video_repo;
  std::shared_ptr<repo::OptionRepo> option_repo;
  std::shared_ptr<const biz::ContentCheck> content_check;
  std::shared_ptr<repo::CategRepo> categ_repo;
  std::shared_ptr<repo::TypesRepo> type_repo;
  std::shared_ptr<repo::AlbumRepo> album_repo;
  std::shared_ptr<repo::AreaRepo> area_repo;
  std::shared_ptr<repo::TagRepo> tag_repo;
  std::shared_ptr<repo::ExtraRepo> extra_repo;
  std::shared_ptr<repo::KeywordRepo> keyword_repo;
  std::shared_ptr<repo::PersonRepo> person_repo;
  std::shared_ptr<repo::RoleRepo> role_repo;
  std::shared_ptr<repo::PictureRepo> picture_repo;
  std::shared_ptr<repo::ArticleRepo> article_repo;
  std::shared_ptr<const repo::SystemConfigRepo> system_repo;
  std::shared_ptr<repo::SiteRepo> site_repo;
  biz::DoubanLimits douban;  // the gateway's time-out and reply size cap
  std::shared_ptr<repo::TemplateRepo> template_repo;
  std::shared_ptr<repo::CollectRepo> collect_repo;  // also the site list's task count
  std::shared_ptr<const biz::VideoAreaUseCase> areas;  // the area import
  std::shared_ptr<const biz::TagUsecase> tag_usecase;  // the tag import
};

// One module's categories, types and albums over the shared taxonomy repositories.
std::shared_ptr<const biz::TaxonomyUseCase> TaxonomyOf(
    const std::shared_ptr<data::Data>& root, const Shared& shared,
    const biz::TaxonomyModule& module, std::shared_ptr<const biz::TaxonomyContent> content) {
  return std::make_shared<const biz::TaxonomyUseCase>(
      module, biz::TaxonomyUseCaseDeps{.content = std::move(content),
                                       .album_repo = shared.album_repo,
                                       .categ_repo = shared.categ_repo,
                                       .type_repo = shared.type_repo,
                                       .data = root});
}

// The video chain: the taxonomy of module 1, the areas, year and language lists, roles and the
// catalogue itself over the shared repositories.
void WireVideoCatalogue(const std::shared_ptr<data::Data>& root, const Shared& shared,
                        const std::shared_ptr<const biz::VideoDoubanUseCase>& douban,
                        server::Services& services, Components& components) {
  auto taxonomy = TaxonomyOf(root, shared, biz::kVideoTaxonomy,
                             biz::NewVideoTaxonomyContent(shared.video_repo, shared.categ_repo));
  auto categ_service = std::make_shared<service::VideoCategServiceService>(taxonomy);
  auto type_service = std::make_shared<service::VideoTypeServiceService>(taxonomy);
  auto album_service = std::make_shared<service::VideoAlbumServiceService>(taxonomy);
  auto area_service = std::make_shared<service::VideoAreaServiceService>(shared.areas);
  auto option_service = std::make_shared<service::VideoOptionServiceService>(
      std::make_shared<const biz::VideoOptionUseCase>(shared.option_repo, root));
  services.video_categ = categ_service.get();
  services.video_type = type_service.get();
  services.video_album = album_service.get();
  services.video_area = area_service.get();
  services.video_option = option_service.get();
  components.push_back(categ_service);
  components.push_back(type_service);
  components.push_back(album_service);
  components.push_back(area_service);
  components.push_back(option_service);
  auto role_service = std::make_shared<service::VideoRoleServiceService>(
      std::make_shared<const biz::VideoRoleUseCase>(shared.role_repo, shared.tag_repo,
                                                    shared.extra_repo, shared.keyword_repo, root));
  services.video_role = role_service.get();
  components.push_back(role_service);
  auto video_service = std::make_shared<service::VideoVideoServiceService>(
      std::make_shared<const biz::VideoVideoUseCase>(
          biz::VideoVideoUseCaseDeps{.video_repo = shared.video_repo,
                                     .album_repo = shared.album_repo,
                                     .type_repo = shared.type_repo,
                                     .tag_repo = shared.tag_repo,
                                     .extra_repo = shared.extra_repo,
                                     .keyword_repo = shared.keyword_repo,
                                     .person_repo = shared.person_repo,
                                     .system_repo = shared.system_repo,
                                     .data = root}),
      douban);
  services.video_video = video_service.get();
  components.push_back(video_service);
}

// The person service: persons, their categories and the person library import over their use
// cases, the Douban person lookups over the one Douban use case.
void WireVideoPersons(const std::shared_ptr<data::Data>& root, const Shared& shared,
                      std::shared_ptr<const biz::VideoDoubanUseCase> douban,
                      server::Services& services, Components& components) {
  auto person_service =
      std::make_shared<service::VideoPersonServiceService>(service::VideoPersonServiceDeps{
          .persons = std::make_shared<const biz::VideoPersonUseCase>(
              biz::VideoPersonUseCaseDeps{.person_repo = shared.person_repo,
                                          .tag_repo = shared.tag_repo,
                                          .extra_repo = shared.extra_repo,
                                          .keyword_repo = shared.keyword_repo,
                                          .system_repo = shared.system_repo,
                                          .data = root}),
          .categs = std::make_shared<const biz::VideoPersonCategUseCase>(shared.person_repo),
          .import = std::make_shared<const biz::VideoPersonImportUseCase>(shared.person_repo,
                                                                          shared.system_repo),
          .douban = std::move(douban)});
  services.video_person = person_service.get();
  components.push_back(person_service);
}

// One chaptered module's use case over its own repository and the shared taxonomy, tag,
// popularity, keyword and settings repositories.
template <class U>
std::shared_ptr<const U> ChapteredUsecaseOf(const std::shared_ptr<data::Data>& root,
                                            const Shared& shared,
                                            std::shared_ptr<const typename U::Traits::Repo> repo) {
  typename U::Deps deps;
  deps.content_repo = std::move(repo);
  deps.album_repo = shared.album_repo;
  deps.categ_repo = shared.categ_repo;
  deps.type_repo = shared.type_repo;
  deps.tag_repo = shared.tag_repo;
  deps.extra_repo = shared.extra_repo;
  deps.keyword_repo = shared.keyword_repo;
  deps.system_repo = shared.system_repo;
  deps.data = root;
  return std::make_shared<const U>(std::move(deps));
}

// A service over the use case, kept alive with the components.
template <class S, class U>
const S* Serve(Components& components, std::shared_ptr<const U> usecase) {
  auto service = std::make_shared<const S>(std::move(usecase));
  components.push_back(service);
  return service.get();
}

// The atlas chain: the atlas use case and its services.
void WirePictures(const std::shared_ptr<data::Data>& root, const Shared& shared, Chains& chains) {
  auto usecase = ChapteredUsecaseOf<biz::PictureUsecase>(root, shared, shared.picture_repo);
  chains.services.picture = Serve<service::PictureSrvService>(chains.components, usecase);
  auto taxonomy = TaxonomyOf(root, shared, biz::kPictureTaxonomy,
                             biz::NewPictureTaxonomyContent(shared.picture_repo));
  chains.services.picture_album =
      Serve<service::PictureAlbumServiceService>(chains.components, taxonomy);
  chains.services.picture_categ =
      Serve<service::PictureCategServiceService>(chains.components, taxonomy);
  chains.services.picture_type =
      Serve<service::PictureTypeServiceService>(chains.components, taxonomy);
}

// The article chain: the article use case and its services.
void WireArticles(const std::shared_ptr<data::Data>& root, const Shared& shared, Chains& chains) {
  auto usecase = ChapteredUsecaseOf<biz::ArticleUsecase>(root, shared, shared.article_repo);
  chains.services.article = Serve<service::ArticleSrvService>(chains.components, usecase);
  auto taxonomy = TaxonomyOf(root, shared, biz::kArticleTaxonomy,
                             biz::NewArticleTaxonomyContent(shared.article_repo));
  chains.services.article_album =
      Serve<service::ArticleAlbumServiceService>(chains.components, taxonomy);
  chains.services.article_categ =
      Serve<service::ArticleCategServiceService>(chains.components, taxonomy);
  chains.services.article_type =
      Serve<service::ArticleTypeServiceService>(chains.components, taxonomy);
}

// The site and tag chains: their repositories, use cases and services.
void WireSitesAndTags(const std::shared_ptr<data::Data>& root, Shared& shared,
                      server::Services& services, Components& components) {
  biz::SiteUsecaseDeps deps;
  deps.site_repo = shared.site_repo;
  deps.video_repo = shared.video_repo;
  deps.option_repo = shared.option_repo;
  deps.picture_repo = shared.picture_repo;
  deps.article_repo = shared.article_repo;
  deps.admin_repo = shared.admin_repo;
  deps.collect_repo = shared.collect_repo;
  deps.content_check = shared.content_check;
  deps.data = root;
  auto site_service = std::make_shared<service::SiteServiceService>(
      std::make_shared<const biz::SiteUsecase>(std::move(deps)));
  shared.tag_usecase = std::make_shared<const biz::TagUsecase>(shared.tag_repo);
  auto tag_service = std::make_shared<service::TagServiceService>(shared.tag_usecase);
  services.site = site_service.get();
  services.tag = tag_service.get();
  components.push_back(site_service);
  components.push_back(tag_service);
}

// The common endpoints: uploads, imports over the shared tag and video use cases, and the
// platform's key-protected calls over the shared repositories.
void WireCommon(const kratos::api::Bootstrap& bc, const Shared& shared,
                std::shared_ptr<const biz::SystemConfUseCase> conf,
                std::shared_ptr<const repo::AdvertisingRepo> adv_repo, Chains& chains) {
  service::common::CommonServiceDeps deps;
  deps.conf = std::move(conf);
  deps.common = std::make_shared<const biz::CommonUseCase>(shared.site_repo, shared.template_repo,
                                                           std::move(adv_repo));
  deps.admin_repo = shared.admin_repo;
  deps.tags = shared.tag_usecase;
  deps.areas = shared.areas;
  deps.link_key = conf::PlatformKey(bc);
  deps.jwt_key = conf::JwtKey(bc);
  deps.package_max_bytes = static_cast<uint64_t>(conf::PackageMaxBytes(bc));
  deps.token_exist = [admin_repo = shared.admin_repo](std::string_view token) {
    return admin_repo->TokenExist(Ctx::Background(), token);
  };
  auto service = std::make_shared<const service::common::CommonService>(std::move(deps));
  chains.services.common = service.get();
  chains.components.push_back(service);
}

// The collection chain: the one use case over the shared collection, site, catalogue and
// settings repositories, and its service.
// The harvests: one harvester over the shared repositories and the runner of operators' runs,
// which the shutdown stops and joins before the data layer closes.
void WireHarvests(const kratos::api::Bootstrap& bc, const std::shared_ptr<data::Data>& root,
                  const Shared& shared, biz::CollectUseCaseDeps& deps, Chains& chains) {
  auto runner = std::make_shared<biz::HarvestRunner>();
  biz::HarvestDeps harvest;
  harvest.collect_repo = shared.collect_repo;
  harvest.video_repo = shared.video_repo;
  harvest.extra_repo = shared.extra_repo;
  harvest.person_repo = shared.person_repo;
  harvest.system_repo = shared.system_repo;
  harvest.data = root;
  harvest.seed.max_body = static_cast<size_t>(conf::SeedSiteMaxBytes(bc));
  harvest.stop = runner->StopFlag();
  harvest.seed.cancel = runner->StopFlag();
  deps.harvester = std::make_shared<const biz::Harvester>(std::move(harvest));
  deps.harvest_runner = runner;
  chains.stop_before_close.emplace_back([runner] { runner->Stop(); });
}

void WireCollect(const kratos::api::Bootstrap& bc, const std::shared_ptr<data::Data>& root,
                 const Shared& shared, Chains& chains) {
  biz::CollectUseCaseDeps deps;
  deps.data = root;
  deps.collect_repo = shared.collect_repo;
  deps.site_repo = shared.site_repo;
  deps.video_repo = shared.video_repo;
  deps.person_repo = shared.person_repo;
  deps.extra_repo = shared.extra_repo;
  deps.system_repo = shared.system_repo;
  WireHarvests(bc, root, shared, deps, chains);
  auto usecase = std::make_shared<const biz::CollectUseCase>(std::move(deps));
  // After the runner has raised the stop flag: scheduled runs end early too, and none starts.
  chains.stop_before_close.emplace_back([usecase] { usecase->StopSchedule(); });
  auto service = std::make_shared<service::CollectSrvService>(std::move(usecase));
  chains.services.collect = service.get();
  chains.components.push_back(service);
}

}  // namespace

Chains WireChains(const kratos::api::Bootstrap& bc, const std::shared_ptr<data::Data>& root) {
  Chains chains;
  Shared shared;
  shared.admin_repo = data::NewAdminRepo(root);
  shared.video_repo = data::NewVideoRepo(root);
  shared.option_repo = data::NewOptionRepo(root);
  shared.content_check = std::make_shared<const biz::ContentCheckUseCase>(conf::PlatformKey(bc));
  shared.categ_repo = data::NewCategRepo(root);
  shared.type_repo = data::NewTypesRepo(root);
  shared.album_repo = data::NewAlbumRepo(root);
  shared.area_repo = data::NewAreaRepo(root);
  shared.areas = std::make_shared<const biz::VideoAreaUseCase>(shared.area_repo, root);
  shared.tag_repo = data::NewTagRepo(root);
  shared.picture_repo = data::NewPictureRepo(root);
  shared.article_repo = data::NewArticleRepo(root);
  chains.option_repo = shared.option_repo;
  chains.content_check = shared.content_check;
  shared.site_repo = data::NewSiteRepo(root);
  shared.template_repo = data::NewTemplateRepo(root);
  shared.collect_repo = data::NewCollectRepo(root);

  chains.admin = WireAdmin(bc, root, shared.admin_repo, chains);
  auto system_conf = WireSystem(bc, root, chains);

  auto backups_service = WireBackups(root, bc);
  chains.services.backups = backups_service.get();
  chains.components.push_back(backups_service);

  shared.extra_repo = data::NewExtraRepo(root);
  shared.keyword_repo = data::NewKeywordRepo(root);
  shared.person_repo = data::NewPersonRepo(root);
  shared.role_repo = data::NewRoleRepo(root);
  shared.system_repo = chains.system_repo;
  shared.douban.max_body = static_cast<size_t>(conf::DoubanMaxBytes(bc));
  auto douban = std::make_shared<const biz::VideoDoubanUseCase>(
      shared.person_repo, shared.area_repo, shared.system_repo, shared.douban);
  WireVideoCatalogue(root, shared, douban, chains.services, chains.components);
  WireVideoPersons(root, shared, douban, chains.services, chains.components);
  WirePictures(root, shared, chains);
  WireArticles(root, shared, chains);
  WireSitesAndTags(root, shared, chains.services, chains.components);
  WireTemplate(root, shared.template_repo, shared.content_check, chains);
  WireFrontEnd(root, chains);
  // The page templates and the platform endpoints hold the same advertising repository.
  auto adv_repo = WireAdvertising(root, shared.admin_repo, shared.content_check, chains);
  WireCommon(bc, shared, system_conf, adv_repo, chains);
  WireCollect(bc, root, shared, chains);
  return chains;
}

Result<Wired> WireApp(const kratos::api::Bootstrap& bc, std::shared_ptr<applog::Logger> log,
                      AppInfo info) {
  data::DataSettings data_settings;
  data_settings.admin_password = conf::AdminPassword(bc);
  auto data_bundle = data::NewData(bc.has_data() ? &bc.data() : nullptr, data_settings);
  if (!data_bundle.ok()) return data_bundle.error();
  CleanupOnFailure cleanup(data_bundle->cleanup);
  const std::shared_ptr<data::Data> root = data_bundle->data;

  Chains chains = WireChains(bc, root);
  auto server = WireHttpServer(bc, chains, chains.admin, log);
  if (!server.ok()) return server.error();
  // The link's loops end before the data layer closes.
  auto link = WirePlatformLink(bc, chains.system_repo, log);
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
