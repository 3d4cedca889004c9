#include "internal/server/routes.h"

#include <google/protobuf/descriptor.h>

#include "internal/server/contract/registry.h"
#include "internal/server/linked_contracts.h"

#include <string>

#include "internal/server/contract/no_limit.h"
#include "internal/server/contract/registry.h"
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

namespace lr::server {

const std::vector<std::string>& ServiceOrder() {
  // The registration order of the route table.
  static const std::vector<std::string> order = {
      "api.duvevi_vovi.v1.admin.AdminSrv",
      "api.duvevi_vovi.v1.advertising.AdvertisingSrv",
      "api.duvevi_vovi.v1.system.SystemSrv",
      "api.duvevi_vovi.v1.collect.CollectSrv",
      "api.duvevi_vovi.v1.template.TemplateSrv",
      "api.duvevi_vovi.v1.app.App",
      "api.duvevi_vovi.v1.content.site.SiteService",
      "api.duvevi_vovi.v1.content.tag.TagService",
      "api.duvevi_vovi.v1.backups.BackupsSrv",
      "api.duvevi_vovi.v1.content.video.album.VideoAlbumService",
      "api.duvevi_vovi.v1.content.video.area.VideoAreaService",
      "api.duvevi_vovi.v1.content.video.categ.VideoCategService",
      "api.duvevi_vovi.v1.content.video.VideoVideoService",
      "api.duvevi_vovi.v1.content.video.option.VideoOptionService",
      "api.duvevi_vovi.v1.content.video.person.VideoPersonService",
      "api.duvevi_vovi.v1.content.video.role.VideoRoleService",
      "api.duvevi_vovi.v1.content.video.type.VideoTypeService",
      "api.duvevi_vovi.v1.content.article.album.ArticleAlbumService",
      "api.duvevi_vovi.v1.content.article.categ.ArticleCategService",
      "api.duvevi_vovi.v1.content.article.ArticleService",
      "api.duvevi_vovi.v1.content.article.type.ArticleTypeService",
      "api.duvevi_vovi.v1.content.picture.PictureService",
      "api.duvevi_vovi.v1.content.picture.album.PictureAlbumService",
      "api.duvevi_vovi.v1.content.picture.categ.PictureCategService",
      "api.duvevi_vovi.v1.content.picture.type.PictureTypeService",
  };
  return order;
}

namespace {

// The services of ServiceOrder() whose contract is linked into this build.
std::vector<std::string> LinkedServices() {
  LinkedContracts();  // keeps the not-yet-served contracts in the link
  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  std::vector<std::string> out;
  for (const std::string& name : ServiceOrder()) {
    if (pool->FindServiceByName(name) != nullptr) out.push_back(name);
  }
  return out;
}

void BindAdminSrv(contract::Registry& r, const service::AdminSrvService& s) {
  using S = service::AdminSrvService;
  const std::string p = "api.duvevi_vovi.v1.admin.AdminSrv.";
  r.Bind(p + "GetVerificationCode", s, &S::GetVerificationCode);
  r.Bind(p + "AdminLogin", s, &S::AdminLogin);
  r.Bind(p + "GetAdminInfo", s, &S::GetAdminInfo);
  r.Bind(p + "AddAdmin", s, &S::AddAdmin);
  r.Bind(p + "UpdateAdmin", s, &S::UpdateAdmin);
  r.Bind(p + "UpdateAdminPassword", s, &S::UpdateAdminPassword);
  r.Bind(p + "DeleteAdmin", s, &S::DeleteAdmin);
  r.Bind(p + "RestAdminPassword", s, &S::RestAdminPassword);
  r.Bind(p + "ListAdmin", s, &S::ListAdmin);
  r.Bind(p + "ListAdminLoginRecord", s, &S::ListAdminLoginRecord);
  r.Bind(p + "FirstPageOverview", s, &S::FirstPageOverview);
}

void BindSystemSrv(contract::Registry& r, const service::SystemSrvService& s) {
  using S = service::SystemSrvService;
  const std::string p = "api.duvevi_vovi.v1.system.SystemSrv.";
  r.Bind(p + "SetImageConf", s, &S::SetImageConf);
  r.Bind(p + "GetImageSet", s, &S::GetImageSet);
  r.Bind(p + "SetGetMovieConf", s, &S::SetGetMovieConf);
  r.Bind(p + "GetMovieSet", s, &S::GetMovieSet);
  r.Bind(p + "SetImageDomainConf", s, &S::SetImageDomainConf);
  r.Bind(p + "GetImageDomainConf", s, &S::GetImageDomainConf);
  r.Bind(p + "SetBlankConf", s, &S::SetBlankConf);
  r.Bind(p + "GetSetBlankConf", s, &S::GetSetBlankConf);
  r.Bind(p + "AddCustomSet", s, &S::AddCustomSet);
  r.Bind(p + "UpdateCustomSet", s, &S::UpdateCustomSet);
  r.Bind(p + "DeleteCustomSet", s, &S::DeleteCustomSet);
  r.Bind(p + "ListCustomSet", s, &S::ListCustomSet);
  r.Bind(p + "GetCustomSet", s, &S::GetCustomSet);
  r.Bind(p + "MoreActions", s, &S::MoreActions);
  r.Bind(p + "CollectVideoConf", s, &S::CollectVideoConf);
  r.Bind(p + "GetCollectVideoConf", s, &S::GetCollectVideoConf);
  r.Bind(p + "CollectAtlasConf", s, &S::CollectAtlasConf);
  r.Bind(p + "GetCollectAtlasConf", s, &S::GetCollectAtlasConf);
  r.Bind(p + "CollectArticleConf", s, &S::CollectArticleConf);
  r.Bind(p + "GetCollectArticleConf", s, &S::GetCollectArticleConf);
  r.Bind(p + "CollectPersonConf", s, &S::CollectPersonConf);
  r.Bind(p + "GetCollectPersonConf", s, &S::GetCollectPersonConf);
  r.Bind(p + "BaseConf", s, &S::BaseConf);
  r.Bind(p + "GetBaseConf", s, &S::GetBaseConf);
  r.Bind(p + "PreferencesSet", s, &S::PreferencesSet);
  r.Bind(p + "GetPreferencesSet", s, &S::GetPreferencesSet);
  r.Bind(p + "CreatePlayLine", s, &S::CreatePlayLine);
  r.Bind(p + "DeletePlayLine", s, &S::DeletePlayLine);
  r.Bind(p + "UpdatePlayLine", s, &S::UpdatePlayLine);
  r.Bind(p + "GetPlayLine", s, &S::GetPlayLine);
  r.Bind(p + "GetPlayLineList", s, &S::GetPlayLineList);
  r.Bind(p + "DomainReplace", s, &S::DomainReplace);
  r.Bind(p + "GetUpgradeVersionInfo", s, &S::GetUpgradeVersionInfo);
  r.Bind(p + "OnlineUpgrade", s, &S::OnlineUpgrade);
}

void BindBackupsSrv(contract::Registry& r, const service::BackupsSrvService& s) {
  using S = service::BackupsSrvService;
  const std::string p = "api.duvevi_vovi.v1.backups.BackupsSrv.";
  r.Bind(p + "GetTableInfoList", s, &S::GetTableInfoList);
  r.Bind(p + "GetBackupsInfoList", s, &S::GetBackupsInfoList);
  r.Bind(p + "CreateBackups", s, &S::CreateBackups);
  r.Bind(p + "DeleteBackups", s, &S::DeleteBackups);
  r.Bind(p + "BatchDeleteBackups", s, &S::BatchDeleteBackups);
  r.Bind(p + "RestoreBackups", s, &S::RestoreBackups);
}

void BindVideoCategService(contract::Registry& r, const service::VideoCategServiceService& s) {
  using S = service::VideoCategServiceService;
  const std::string p = "api.duvevi_vovi.v1.content.video.categ.VideoCategService.";
  r.Bind(p + "ListCateg", s, &S::ListCateg);
  r.Bind(p + "ListAllCateg", s, &S::ListAllCateg);
  r.Bind(p + "AddCateg", s, &S::AddCateg);
  r.Bind(p + "UpdateCateg", s, &S::UpdateCateg);
  r.Bind(p + "DelCateg", s, &S::DelCateg);
  r.Bind(p + "AddSubcateg", s, &S::AddSubcateg);
  r.Bind(p + "UpdateSubcateg", s, &S::UpdateSubcateg);
  r.Bind(p + "BatchUpdateCateg", s, &S::BatchUpdateCateg);
}

void BindVideoTypeService(contract::Registry& r, const service::VideoTypeServiceService& s) {
  using S = service::VideoTypeServiceService;
  const std::string p = "api.duvevi_vovi.v1.content.video.type.VideoTypeService.";
  r.Bind(p + "ListType", s, &S::ListType);
  r.Bind(p + "ListTypeByCateg", s, &S::ListTypeByCateg);
  r.Bind(p + "AddType", s, &S::AddType);
  r.Bind(p + "UpdateType", s, &S::UpdateType);
  r.Bind(p + "DelType", s, &S::DelType);
  r.Bind(p + "BatchUpdateType", s, &S::BatchUpdateType);
}

void BindTemplateSrv(contract::Registry& r, const service::TemplateSrvService& s) {
  using S = service::TemplateSrvService;
  const std::string p = "api.duvevi_vovi.v1.template.TemplateSrv.";
  r.Bind(p + "CreateTemplate", s, &S::CreateTemplate);
  r.Bind(p + "UpdateTemplate", s, &S::UpdateTemplate);
  r.Bind(p + "DeleteTemplate", s, &S::DeleteTemplate);
  r.Bind(p + "GetTemplate", s, &S::GetTemplate);
  r.Bind(p + "GetTemplateList", s, &S::GetTemplateList);
  r.Bind(p + "GetTemplateRecycleList", s, &S::GetTemplateRecycleList);
  r.Bind(p + "RecycleTemplateRecover", s, &S::RecycleTemplateRecover);
  r.Bind(p + "RecycleTemplateDelete", s, &S::RecycleTemplateDelete);
  r.Bind(p + "RecycleTemplateBatchDelete", s, &S::RecycleTemplateBatchDelete);
  r.Bind(p + "RecycleTemplateBatchRecover", s, &S::RecycleTemplateBatchRecover);
  r.Bind(p + "GetTemplateStyleList", s, &S::GetTemplateStyleList);
}

void BindApp(contract::Registry& r, const service::AppService& s) {
  using S = service::AppService;
  const std::string p = "api.duvevi_vovi.v1.app.App.";
  r.Bind(p + "ActorListApp", s, &S::ActorListApp);
  r.Bind(p + "AdvertisingListApp", s, &S::AdvertisingListApp);
  r.Bind(p + "GetTemplateApp", s, &S::GetTemplateApp);
  r.Bind(p + "CategoryApp", s, &S::CategoryApp);
  r.Bind(p + "UpdatePopularity", s, &S::UpdatePopularity);
  r.Bind(p + "VideoRecommendApp", s, &S::VideoRecommendApp);
  r.Bind(p + "VideoNavigationApp", s, &S::VideoNavigationApp);
  r.Bind(p + "VideoListApp", s, &S::VideoListApp);
  r.Bind(p + "SearchApp", s, &S::SearchApp);
  r.Bind(p + "VideoFilterApp", s, &S::VideoFilterApp);
  r.Bind(p + "GetVideoApp", s, &S::GetVideoApp);
  r.Bind(p + "RoleListApp", s, &S::RoleListApp);
  r.Bind(p + "GetActorApp", s, &S::GetActorApp);
  r.Bind(p + "ActorCategoryApp", s, &S::ActorCategoryApp);
  r.Bind(p + "ActorWithVideoApp", s, &S::ActorWithVideoApp);
  r.Bind(p + "PictureRecommendApp", s, &S::PictureRecommendApp);
  r.Bind(p + "PictureFilterApp", s, &S::PictureFilterApp);
  r.Bind(p + "PictureListApp", s, &S::PictureListApp);
  r.Bind(p + "GetPictureApp", s, &S::GetPictureApp);
  r.Bind(p + "ArticleRecommendApp", s, &S::ArticleRecommendApp);
  r.Bind(p + "ArticleFilterApp", s, &S::ArticleFilterApp);
  r.Bind(p + "ArticleListApp", s, &S::ArticleListApp);
  r.Bind(p + "GetArticleApp", s, &S::GetArticleApp);
  r.Bind(p + "GetArticleChapterApp", s, &S::GetArticleChapterApp);
  r.Bind(p + "GetPictureChapterApp", s, &S::GetPictureChapterApp);
  r.Bind(p + "ArticleChapterListApp", s, &S::ArticleChapterListApp);
  r.Bind(p + "PictureChapterListApp", s, &S::PictureChapterListApp);
  r.Bind(p + "GetResourceBasicApp", s, &S::GetResourceBasicApp);
  r.Bind(p + "ResourceBasicList", s, &S::ResourceBasicList);
  // Replies that may hold a whole table: the search ignores paging, and a zero limit lists all.
  r.MarkUnbounded(p + "SearchApp", [](const contract::Message&) { return true; });
  // A person's videos are read whole before they are grouped; person 0 stands for every video.
  r.MarkUnbounded(p + "ActorWithVideoApp", [](const contract::Message& m) {
    const auto* req = dynamic_cast<const api::duvevi_vovi::v1::app::ActorWithVideoReq*>(&m);
    return req == nullptr || req->person_id() == 0 || req->limit() == 0;
  });
  for (const char* list : {"VideoRecommendApp", "VideoListApp", "ActorListApp",
                           "PictureRecommendApp", "PictureListApp", "ArticleRecommendApp",
                           "ArticleListApp", "ArticleChapterListApp", "PictureChapterListApp"}) {
    r.MarkUnbounded(p + list, contract::AsksNoLimit);
  }
}

void BindAdvertisingSrv(contract::Registry& r, const service::AdvertisingSrvService& s) {
  using S = service::AdvertisingSrvService;
  const std::string p = "api.duvevi_vovi.v1.advertising.AdvertisingSrv.";
  r.Bind(p + "AddAdvertisingLibrary", s, &S::AddAdvertisingLibrary);
  r.Bind(p + "UpdateAdvertisingLibrary", s, &S::UpdateAdvertisingLibrary);
  r.Bind(p + "DeleteAdvLibrary", s, &S::DeleteAdvLibrary);
  r.Bind(p + "AdjustOrderAdvLibrary", s, &S::AdjustOrderAdvLibrary);
  r.Bind(p + "UpdateAdvLibraryStatus", s, &S::UpdateAdvLibraryStatus);
  r.Bind(p + "GetAdvLibrary", s, &S::GetAdvLibrary);
  r.Bind(p + "ListAdvLibrary", s, &S::ListAdvLibrary);
  r.Bind(p + "AddAdvertising", s, &S::AddAdvertising);
  r.Bind(p + "UpdateAdvertising", s, &S::UpdateAdvertising);
  r.Bind(p + "DeleteAdvertising", s, &S::DeleteAdvertising);
  r.Bind(p + "BatchDeleteAdvertising", s, &S::BatchDeleteAdvertising);
  r.Bind(p + "AdjustOrderAdvertising", s, &S::AdjustOrderAdvertising);
  r.Bind(p + "UpdateAdvertisingStatus", s, &S::UpdateAdvertisingStatus);
  r.Bind(p + "BatchUpdateAdvertisingStatus", s, &S::BatchUpdateAdvertisingStatus);
  r.Bind(p + "GetAdvertising", s, &S::GetAdvertising);
  r.Bind(p + "UpdateAdvShowTime", s, &S::UpdateAdvShowTime);
  r.Bind(p + "ListAdvertising", s, &S::ListAdvertising);
  r.Bind(p + "AdvPositionList", s, &S::AdvPositionList);
  r.Bind(p + "AdvertisingPosition", s, &S::AdvertisingPosition);
  r.Bind(p + "GetAdvLibraryShowTime", s, &S::GetAdvLibraryShowTime);
}

void BindSiteService(contract::Registry& r, const service::SiteServiceService& s) {
  using S = service::SiteServiceService;
  const std::string p = "api.duvevi_vovi.v1.content.site.SiteService.";
  r.Bind(p + "ListSite", s, &S::ListSite);
  r.Bind(p + "SiteDetail", s, &S::SiteDetail);
  r.Bind(p + "AddSite", s, &S::AddSite);
  r.Bind(p + "UpdateSite", s, &S::UpdateSite);
  r.Bind(p + "DelSite", s, &S::DelSite);
  r.Bind(p + "UpdateStatus", s, &S::UpdateStatus);
}

// BatchAddTag and GetTemplate stay unbound: the plain endpoints answer their paths first.
void BindTagService(contract::Registry& r, const service::TagServiceService& s) {
  using S = service::TagServiceService;
  const std::string p = "api.duvevi_vovi.v1.content.tag.TagService.";
  r.Bind(p + "ListTag", s, &S::ListTag);
  r.Bind(p + "AddTag", s, &S::AddTag);
  r.Bind(p + "UpdateTag", s, &S::UpdateTag);
  r.Bind(p + "DelTag", s, &S::DelTag);
}

void BindVideoAlbumService(contract::Registry& r, const service::VideoAlbumServiceService& s) {
  using S = service::VideoAlbumServiceService;
  const std::string p = "api.duvevi_vovi.v1.content.video.album.VideoAlbumService.";
  r.Bind(p + "ListAlbum", s, &S::ListAlbum);
  r.Bind(p + "AddAlbum", s, &S::AddAlbum);
  r.Bind(p + "UpdateAlbum", s, &S::UpdateAlbum);
  r.Bind(p + "DelAlbum", s, &S::DelAlbum);
  r.Bind(p + "AlbumGetVideo", s, &S::AlbumGetVideo);
  r.Bind(p + "AddVideo", s, &S::AddVideo);
  r.Bind(p + "DelVideo", s, &S::DelVideo);
  r.Bind(p + "UpdateAlbumVideoOrder", s, &S::UpdateAlbumVideoOrder);
}

// The spreadsheet import and the template stay unbound: plain endpoints serve their paths.
void BindVideoAreaService(contract::Registry& r, const service::VideoAreaServiceService& s) {
  using S = service::VideoAreaServiceService;
  const std::string p = "api.duvevi_vovi.v1.content.video.area.VideoAreaService.";
  r.Bind(p + "GetArea", s, &S::GetArea);
  r.Bind(p + "AddArea", s, &S::AddArea);
  r.Bind(p + "UpdateArea", s, &S::UpdateArea);
  r.Bind(p + "DelArea", s, &S::DelArea);
}

void BindVideoOptionService(contract::Registry& r, const service::VideoOptionServiceService& s) {
  using S = service::VideoOptionServiceService;
  const std::string p = "api.duvevi_vovi.v1.content.video.option.VideoOptionService.";
  r.Bind(p + "GetOption", s, &S::GetOption);
  r.Bind(p + "UpdateOption", s, &S::UpdateOption);
}

void BindVideoRoleService(contract::Registry& r, const service::VideoRoleServiceService& s) {
  using S = service::VideoRoleServiceService;
  const std::string p = "api.duvevi_vovi.v1.content.video.role.VideoRoleService.";
  r.Bind(p + "ListRole", s, &S::ListRole);
  r.Bind(p + "RoleDetail", s, &S::RoleDetail);
  r.Bind(p + "AddRole", s, &S::AddRole);
  r.Bind(p + "UpdateRole", s, &S::UpdateRole);
  r.Bind(p + "DelRole", s, &S::DelRole);
}

void BindVideoPersonService(contract::Registry& r, const service::VideoPersonServiceService& s) {
  using S = service::VideoPersonServiceService;
  const std::string p = "api.duvevi_vovi.v1.content.video.person.VideoPersonService.";
  r.Bind(p + "ListPerson", s, &S::ListPerson);
  r.Bind(p + "PersonDetail", s, &S::PersonDetail);
  r.Bind(p + "PersonListByDouban", s, &S::PersonListByDouban);
  r.Bind(p + "PersonDetailByDouban", s, &S::PersonDetailByDouban);
  r.Bind(p + "AddPerson", s, &S::AddPerson);
  r.Bind(p + "ImportPerson", s, &S::ImportPerson);
  r.Bind(p + "UpdatePerson", s, &S::UpdatePerson);
  r.Bind(p + "DelPerson", s, &S::DelPerson);
  r.Bind(p + "ListPersonCateg", s, &S::ListPersonCateg);
  r.Bind(p + "AddPersonCateg", s, &S::AddPersonCateg);
  r.Bind(p + "UpdatePersonCateg", s, &S::UpdatePersonCateg);
  r.Bind(p + "DelPersonCateg", s, &S::DelPersonCateg);
}

void BindVideoVideoService(contract::Registry& r, const service::VideoVideoServiceService& s) {
  using S = service::VideoVideoServiceService;
  const std::string p = "api.duvevi_vovi.v1.content.video.VideoVideoService.";
  r.Bind(p + "VideoList", s, &S::VideoList);
  r.Bind(p + "VideoDetail", s, &S::VideoDetail);
  r.Bind(p + "VideoListByDouban", s, &S::VideoListByDouban);
  r.Bind(p + "VideoDetailByDouban", s, &S::VideoDetailByDouban);
  r.Bind(p + "AddVideo", s, &S::AddVideo);
  r.Bind(p + "UpdateVideo", s, &S::UpdateVideo);
  r.Bind(p + "DelVideo", s, &S::DelVideo);
}

}  // namespace

void BindPictureService(contract::Registry& r, const service::PictureSrvService& s) {
  using S = service::PictureSrvService;
  const std::string p = "api.duvevi_vovi.v1.content.picture.PictureService.";
  r.Bind(p + "PictureList", s, &S::PictureList);
  r.Bind(p + "PictureDetail", s, &S::PictureDetail);
  r.Bind(p + "AddPicture", s, &S::AddPicture);
  r.Bind(p + "UpdatePicture", s, &S::UpdatePicture);
  r.Bind(p + "DelPicture", s, &S::DelPicture);
}

// The album routes the modules name alike.
template <class S>
void BindAlbumBasics(contract::Registry& r, const std::string& p, const S& s) {
  r.Bind(p + "ListAlbum", s, &S::ListAlbum);
  r.Bind(p + "AddAlbum", s, &S::AddAlbum);
  r.Bind(p + "UpdateAlbum", s, &S::UpdateAlbum);
  r.Bind(p + "DelAlbum", s, &S::DelAlbum);
}

void BindPictureAlbumService(contract::Registry& r, const service::PictureAlbumServiceService& s) {
  using S = service::PictureAlbumServiceService;
  const std::string p = "api.duvevi_vovi.v1.content.picture.album.PictureAlbumService.";
  BindAlbumBasics(r, p, s);
  r.Bind(p + "AlbumGetPicture", s, &S::AlbumGetPicture);
  r.Bind(p + "AddPicture", s, &S::AddPicture);
  r.Bind(p + "DelPicture", s, &S::DelPicture);
  r.Bind(p + "UpdateAlbumPictureOrder", s, &S::UpdateAlbumPictureOrder);
}

void BindArticleAlbumService(contract::Registry& r, const service::ArticleAlbumServiceService& s) {
  using S = service::ArticleAlbumServiceService;
  const std::string p = "api.duvevi_vovi.v1.content.article.album.ArticleAlbumService.";
  BindAlbumBasics(r, p, s);
  r.Bind(p + "AlbumGetArticle", s, &S::AlbumGetArticle);
  r.Bind(p + "AddArticle", s, &S::AddArticle);
  r.Bind(p + "DelArticle", s, &S::DelArticle);
  r.Bind(p + "UpdateAlbumArticleOrder", s, &S::UpdateAlbumArticleOrder);
}

// The category routes of a module's category service (p: "package.Service.").
template <class S>
void BindCategService(contract::Registry& r, const std::string& p, const S& s) {
  r.Bind(p + "ListCateg", s, &S::ListCateg);
  r.Bind(p + "ListAllCateg", s, &S::ListAllCateg);
  r.Bind(p + "AddCateg", s, &S::AddCateg);
  r.Bind(p + "UpdateCateg", s, &S::UpdateCateg);
  r.Bind(p + "DelCateg", s, &S::DelCateg);
  r.Bind(p + "AddSubcateg", s, &S::AddSubcateg);
  r.Bind(p + "UpdateSubcateg", s, &S::UpdateSubcateg);
  r.Bind(p + "BatchUpdateCateg", s, &S::BatchUpdateCateg);
}

// The type routes of a module's type service.
template <class S>
void BindTypeService(contract::Registry& r, const std::string& p, const S& s) {
  r.Bind(p + "ListType", s, &S::ListType);
  r.Bind(p + "ListTypeByCateg", s, &S::ListTypeByCateg);
  r.Bind(p + "AddType", s, &S::AddType);
  r.Bind(p + "UpdateType", s, &S::UpdateType);
  r.Bind(p + "DelType", s, &S::DelType);
  r.Bind(p + "BatchUpdateType", s, &S::BatchUpdateType);
}

void BindCollectSrv(contract::Registry& r, const service::CollectSrvService& s) {
  using S = service::CollectSrvService;
  const std::string p = "api.duvevi_vovi.v1.collect.CollectSrv.";
  r.Bind(p + "AddCollect", s, &S::AddCollect);
  r.Bind(p + "UpdateCollect", s, &S::UpdateCollect);
  r.Bind(p + "CollectInfo", s, &S::CollectInfo);
  r.Bind(p + "CollectList", s, &S::CollectList);
  r.Bind(p + "UpdateCollectStatus", s, &S::UpdateCollectStatus);
  r.Bind(p + "BatchUpdateCollectStatus", s, &S::BatchUpdateCollectStatus);
  r.Bind(p + "DeleteCollect", s, &S::DeleteCollect);
  r.Bind(p + "BatchDeleteCollect", s, &S::BatchDeleteCollect);
  r.Bind(p + "AdjustOrderCollect", s, &S::AdjustOrderCollect);
  r.Bind(p + "ListCollectLog", s, &S::ListCollectLog);
  r.Bind(p + "ListCollectLogDetail", s, &S::ListCollectLogDetail);
  r.Bind(p + "StopCollect", s, &S::StopCollect);
  r.Bind(p + "AddCollectTask", s, &S::AddCollectTask);
  r.Bind(p + "UpdateCollectTask", s, &S::UpdateCollectTask);
  r.Bind(p + "GetCollectTask", s, &S::GetCollectTask);
  r.Bind(p + "ListCollectTask", s, &S::ListCollectTask);
  r.Bind(p + "UpdateCollectTaskStatus", s, &S::UpdateCollectTaskStatus);
  r.Bind(p + "BatchUpdateCollectTaskStatus", s, &S::BatchUpdateCollectTaskStatus);
  r.Bind(p + "DeleteCollectTask", s, &S::DeleteCollectTask);
  r.Bind(p + "BatchDeleteCollectTask", s, &S::BatchDeleteCollectTask);
  r.Bind(p + "StopCollectTask", s, &S::StopCollectTask);
  r.Bind(p + "GetSourceCategory", s, &S::GetSourceCategory);
  r.Bind(p + "GetSeedCategory", s, &S::GetSeedCategory);
  r.Bind(p + "GetSeedSourceList", s, &S::GetSeedSourceList);
  r.Bind(p + "CollectConfirm", s, &S::CollectConfirm);
  r.Bind(p + "CollectBySeedSourceId", s, &S::CollectBySeedSourceId);
}

void BindArticleService(contract::Registry& r, const service::ArticleSrvService& s) {
  using S = service::ArticleSrvService;
  const std::string p = "api.duvevi_vovi.v1.content.article.ArticleService.";
  r.Bind(p + "ArticleList", s, &S::ArticleList);
  r.Bind(p + "ArticleDetail", s, &S::ArticleDetail);
  r.Bind(p + "AddArticle", s, &S::AddArticle);
  r.Bind(p + "UpdateArticle", s, &S::UpdateArticle);
  r.Bind(p + "DelArticle", s, &S::DelArticle);
}

Routes BuildRoutes(const Services& services) {
  // The registry walks the linked contracts; each feature binds its service's methods here.
  contract::Registry registry(LinkedServices());
  if (services.admin != nullptr) BindAdminSrv(registry, *services.admin);
  if (services.system != nullptr) BindSystemSrv(registry, *services.system);
  if (services.backups != nullptr) BindBackupsSrv(registry, *services.backups);
  if (services.video_categ != nullptr) BindVideoCategService(registry, *services.video_categ);
  if (services.video_type != nullptr) BindVideoTypeService(registry, *services.video_type);
  if (services.page_template != nullptr) BindTemplateSrv(registry, *services.page_template);
  if (services.app != nullptr) BindApp(registry, *services.app);
  if (services.advertising != nullptr) BindAdvertisingSrv(registry, *services.advertising);
  if (services.site != nullptr) BindSiteService(registry, *services.site);
  if (services.tag != nullptr) BindTagService(registry, *services.tag);
  if (services.video_album != nullptr) BindVideoAlbumService(registry, *services.video_album);
  if (services.video_area != nullptr) BindVideoAreaService(registry, *services.video_area);
  if (services.video_option != nullptr) BindVideoOptionService(registry, *services.video_option);
  if (services.video_role != nullptr) BindVideoRoleService(registry, *services.video_role);
  if (services.video_video != nullptr) BindVideoVideoService(registry, *services.video_video);
  if (services.video_person != nullptr) BindVideoPersonService(registry, *services.video_person);
  if (services.picture != nullptr) BindPictureService(registry, *services.picture);
  if (services.picture_album != nullptr) {
    BindPictureAlbumService(registry, *services.picture_album);
  }
  if (services.picture_categ != nullptr) {
    BindCategService(registry, "api.duvevi_vovi.v1.content.picture.categ.PictureCategService.",
                     *services.picture_categ);
  }
  if (services.picture_type != nullptr) {
    BindTypeService(registry, "api.duvevi_vovi.v1.content.picture.type.PictureTypeService.",
                    *services.picture_type);
  }
  if (services.article_album != nullptr) {
    BindArticleAlbumService(registry, *services.article_album);
  }
  if (services.article_categ != nullptr) {
    BindCategService(registry, "api.duvevi_vovi.v1.content.article.categ.ArticleCategService.",
                     *services.article_categ);
  }
  if (services.article != nullptr) BindArticleService(registry, *services.article);
  if (services.article_type != nullptr) {
    BindTypeService(registry, "api.duvevi_vovi.v1.content.article.type.ArticleTypeService.",
                    *services.article_type);
  }
  if (services.collect != nullptr) BindCollectSrv(registry, *services.collect);
  Routes routes;
  routes.operations = registry.Operations();
  routes.unbound = registry.UnboundMethods();
  if (services.common != nullptr) routes.plain = services.common->PlainEndpoints();
  return routes;
}

}  // namespace lr::server
