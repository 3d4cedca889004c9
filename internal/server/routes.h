// The route table's content: every API operation in the registration order, and the plain
// endpoints served beside the middleware chain.
#pragma once

#include <string>
#include <vector>

#include "internal/server/contract/operation.h"
#include "internal/server/transport/http_types.h"

namespace lr::service {
// One entry per service as features land.
class AdminSrvService;
class SystemSrvService;
class BackupsSrvService;
class VideoCategServiceService;
class VideoTypeServiceService;
class TemplateSrvService;
class AppService;
class AdvertisingSrvService;
class SiteServiceService;
class TagServiceService;
class VideoAlbumServiceService;
class VideoAreaServiceService;
class VideoOptionServiceService;
class VideoRoleServiceService;
class VideoPersonServiceService;
class VideoVideoServiceService;
class PictureSrvService;
class PictureCategServiceService;
class PictureAlbumServiceService;
class PictureTypeServiceService;
class CollectSrvService;
class ArticleSrvService;
class ArticleCategServiceService;
class ArticleAlbumServiceService;
class ArticleTypeServiceService;
namespace common {
class CommonService;
}
}  // namespace lr::service

namespace lr::server {

// The services behind the routes; a null service leaves its declared methods unimplemented.
struct Services {
  const service::AdminSrvService* admin = nullptr;
  const service::SystemSrvService* system = nullptr;
  const service::BackupsSrvService* backups = nullptr;
  const service::VideoCategServiceService* video_categ = nullptr;
  const service::VideoTypeServiceService* video_type = nullptr;
  const service::TemplateSrvService* page_template = nullptr;
  const service::AppService* app = nullptr;
  const service::AdvertisingSrvService* advertising = nullptr;
  const service::SiteServiceService* site = nullptr;
  const service::TagServiceService* tag = nullptr;
  const service::VideoAlbumServiceService* video_album = nullptr;
  const service::VideoAreaServiceService* video_area = nullptr;
  const service::VideoOptionServiceService* video_option = nullptr;
  const service::VideoRoleServiceService* video_role = nullptr;
  const service::VideoPersonServiceService* video_person = nullptr;
  const service::VideoVideoServiceService* video_video = nullptr;
  const service::PictureSrvService* picture = nullptr;
  const service::PictureCategServiceService* picture_categ = nullptr;
  const service::PictureAlbumServiceService* picture_album = nullptr;
  const service::PictureTypeServiceService* picture_type = nullptr;
  const service::CollectSrvService* collect = nullptr;
  const service::ArticleSrvService* article = nullptr;
  const service::ArticleCategServiceService* article_categ = nullptr;
  const service::ArticleAlbumServiceService* article_album = nullptr;
  const service::ArticleTypeServiceService* article_type = nullptr;
  const service::common::CommonService* common = nullptr;  // the plain endpoints
};

struct Routes {
  std::vector<contract::Operation> operations;
  std::vector<http::PlainEndpoint> plain;
  // The declared methods (full names) no service binds; each answers 501.
  std::vector<std::string> unbound;
};

// The API services in the order their routes are registered; services whose contract is not
// linked into this build are skipped.
const std::vector<std::string>& ServiceOrder();

Routes BuildRoutes(const Services& services);

}  // namespace lr::server
