#include "internal/service/app/app_routes.h"

#include "internal/server/contract/no_limit.h"
#include "internal/server/contract/registry.h"
#include "internal/service/app/app_service.h"

namespace lr::service {

void RegisterRoutes(contract::Registry& r, const AppService& s) {
  using S = AppService;
  // Lists asked for with a zero limit list everything: their replies may hold a whole table.
  r.BindUnbounded<&S::ActorListApp>(s, contract::AsksNoLimit);
  r.Bind<&S::AdvertisingListApp>(s);
  r.Bind<&S::GetTemplateApp>(s);
  r.Bind<&S::CategoryApp>(s);
  r.Bind<&S::UpdatePopularity>(s);
  r.BindUnbounded<&S::VideoRecommendApp>(s, contract::AsksNoLimit);
  r.Bind<&S::VideoNavigationApp>(s);
  r.BindUnbounded<&S::VideoListApp>(s, contract::AsksNoLimit);
  // The search ignores paging; one whose matches are few is built at once.
  r.BindUnbounded<&S::SearchApp>(
      s, [](const contract::Message&) { return true; }, &S::SearchIsSmall);
  r.Bind<&S::VideoFilterApp>(s);
  r.Bind<&S::GetVideoApp>(s);
  r.Bind<&S::RoleListApp>(s);
  r.Bind<&S::GetActorApp>(s);
  r.Bind<&S::ActorCategoryApp>(s);
  // A person's videos are read whole before they are grouped; person 0 stands for every video.
  r.BindUnbounded<&S::ActorWithVideoApp>(s, [](const contract::Message& m) {
    const auto* req = dynamic_cast<const api::duvevi_vovi::v1::app::ActorWithVideoReq*>(&m);
    return req == nullptr || req->person_id() == 0 || req->limit() == 0;
  });
  r.BindUnbounded<&S::PictureRecommendApp>(s, contract::AsksNoLimit);
  r.Bind<&S::PictureFilterApp>(s);
  r.BindUnbounded<&S::PictureListApp>(s, contract::AsksNoLimit);
  r.Bind<&S::GetPictureApp>(s);
  r.BindUnbounded<&S::ArticleRecommendApp>(s, contract::AsksNoLimit);
  r.Bind<&S::ArticleFilterApp>(s);
  r.BindUnbounded<&S::ArticleListApp>(s, contract::AsksNoLimit);
  r.Bind<&S::GetArticleApp>(s);
  r.Bind<&S::GetArticleChapterApp>(s);
  r.Bind<&S::GetPictureChapterApp>(s);
  r.BindUnbounded<&S::ArticleChapterListApp>(s, contract::AsksNoLimit);
  r.BindUnbounded<&S::PictureChapterListApp>(s, contract::AsksNoLimit);
  r.Bind<&S::GetResourceBasicApp>(s);
  r.Bind<&S::ResourceBasicList>(s);
}

}  // namespace lr::service
