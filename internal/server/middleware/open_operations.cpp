/*
 * Decides from the operation name alone whether a call needs a token and whether it belongs to the
 * console. Both answers rest on one fixed set of names, and the matcher handed to the token check
 * is the negation of IsOpenOperation. A name that is not in the set needs a token, so a new
 * operation stays closed until it is listed.
 */
#include "internal/server/middleware/open_operations.h"

#include <string>
#include <unordered_set>

namespace lr::middleware {

namespace {

const std::unordered_set<std::string_view>& OpenSet() {
  // Built on the first call, which C++ makes safe between threads, and only read afterwards. The
  // views point into string literals, which live as long as the program; a name built at run time
  // would leave a dangling view.
  static const std::unordered_set<std::string_view> kOpen = [] {
    std::unordered_set<std::string_view> s = {
        "/api.duvevi_vovi.v1.admin.AdminSrv/AdminLogin",
        "/api.duvevi_vovi.v1.admin.AdminSrv/GetVerificationCode",
        "/api.duvevi_vovi.v1.app.App/*",
    };
    static const char* const kApp[] = {
        "/api.duvevi_vovi.v1.app.App/ActorCategoryApp",
        "/api.duvevi_vovi.v1.app.App/ActorListApp",
        "/api.duvevi_vovi.v1.app.App/AdvertisingListApp",
        "/api.duvevi_vovi.v1.app.App/ArticleFilterApp",
        "/api.duvevi_vovi.v1.app.App/ArticleListApp",
        "/api.duvevi_vovi.v1.app.App/ArticleRecommendApp",
        "/api.duvevi_vovi.v1.app.App/GetActorApp",
        "/api.duvevi_vovi.v1.app.App/GetArticleApp",
        "/api.duvevi_vovi.v1.app.App/GetPictureApp",
        "/api.duvevi_vovi.v1.app.App/GetVideoApp",
        "/api.duvevi_vovi.v1.app.App/PictureFilterApp",
        "/api.duvevi_vovi.v1.app.App/PictureListApp",
        "/api.duvevi_vovi.v1.app.App/PictureRecommendApp",
        "/api.duvevi_vovi.v1.app.App/RoleListApp",
        "/api.duvevi_vovi.v1.app.App/SearchApp",
        "/api.duvevi_vovi.v1.app.App/VideoFilterApp",
        "/api.duvevi_vovi.v1.app.App/VideoListApp",
        "/api.duvevi_vovi.v1.app.App/VideoRecommendApp",
        "/api.duvevi_vovi.v1.app.App/CategoryApp",
        "/api.duvevi_vovi.v1.app.App/GetArticleChapterApp",
        "/api.duvevi_vovi.v1.app.App/GetPictureChapterApp",
        "/api.duvevi_vovi.v1.app.App/ArticleChapterListApp",
        "/api.duvevi_vovi.v1.app.App/PictureChapterListApp",
        "/api.duvevi_vovi.v1.app.App/ActorWithVideoApp",
        "/api.duvevi_vovi.v1.app.App/VideoNavigationApp",
        "/api.duvevi_vovi.v1.app.App/ResourceBasicList",
        "/api.duvevi_vovi.v1.app.App/GetTemplateApp",
        "/api.duvevi_vovi.v1.app.App/UpdatePopularity",
        "/api.duvevi_vovi.v1.app.App/GetResourceBasicApp",
    };
    for (const char* name : kApp) s.insert(name);
    return s;
  }();
  return kOpen;
}

}  // namespace

bool IsOpenOperation(std::string_view operation) {
  return OpenSet().count(operation) > 0;
}

bool IsOperatorOperation(std::string_view operation) {
  constexpr std::string_view kFrontEnd = "/api.duvevi_vovi.v1.app.App/";
  // AdminLogin is open but lacks the front-end prefix, so it counts as the console's;
  // App/GetVideoApp is open and has it, so it does not. A name shorter than the prefix is fine, as
  // substr stops at its end.
  return !IsOpenOperation(operation) || operation.substr(0, kFrontEnd.size()) != kFrontEnd;
}

TokenCheckMatcher NewWhiteListMatcher() {
  return [](const Ctx&, std::string_view operation) { return !IsOpenOperation(operation); };
}

}  // namespace lr::middleware
