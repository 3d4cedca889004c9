// The article use case: one instance, made at start-up, behind the article, article album,
// category and type services. The shared chaptered use case with the article traits: module 3,
// text chapters of any number of lines, no image count or file type, the article settings
// (kind 9) for the duplicate rule, and where articles answer otherwise than atlases: a failed
// duplicate test of the add is logged, every failed delete answers the bare request error, a
// failed list and a failed type delete pass unchanged, and the article texts.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "internal/biz/chaptered_usecase.h"
#include "internal/biz/module_fields.h"
#include "internal/constant/types.h"
#include "internal/repo/article_repo.h"
#include "lumenreel/v1/content/article/article.pb.h"

namespace lr::biz {

namespace article_api = ::api::duvevi_vovi::v1::content::article;

struct ArticleTraits {
  LR_MODULE_FIELDS(article)
  LR_CHAPTERED_MESSAGES(article_api, Article)
  LR_CHAPTERED_REPO(Article, article)

  static constexpr int32_t kModule = constant::kModuleArticle;
  static constexpr int32_t kSettingsKind = constant::kCollectArticleConf;
  static constexpr const char* kExists = "文章已存在";
  static constexpr const char* kUpdateMissing = "文章不存在";
  static constexpr const char* kExistedLog = "ExistedArticle err";

  static repo::ChapterInput ChapterOf(const Chapter& c) {
    return {c.article_content(), c.chapter_no(), c.chapter_name()};
  }
  static void FillChapter(Chapter* out, const model::ArticleChapter& c) {
    out->set_article_content(c.content);
    out->set_chapter_no(c.number);
    out->set_chapter_name(c.name);
  }
  // A chapter's text has no limit beyond the field rule.
  static Error CheckChapter(const Chapter&) { return Error(); }

  template <class Req>
  static void RowExtras(Row*, const Req&) {}
  static void ListItemExtras(article_api::Article*, const Row&) {}
  static void DetailExtras(DetailRes*, const Row&) {}
  // Whatever failed, the client sees the bare request error; the cause stays in the server.
  static Error DeleteFailure(Error) { return xerror::RequestParamErr.Error(); }
  static Error ListFailure(Error e) { return e; }
};

using ArticleUseCase = ChapteredUseCase<ArticleTraits>;
using ArticleUseCaseDeps = ArticleUseCase::Deps;

}  // namespace lr::biz
