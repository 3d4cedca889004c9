/*
 * Holds the validation tables for the front end's repository commands and turns their outcome into
 * an error. Each RulesOf specialization pairs a command's fields with a name and a rule text, in
 * which "~" separates a rule from the message for its failure. Listed, SiteItem and Chapters
 * supply the entries that several commands share, so a changed limit or message reaches the tables
 * built on them. A check yields a string, empty when nothing failed, and Checked converts it to
 * the Error an operation can return before it reads the repository.
 */
#include "internal/biz/app/command_rules.h"

#include <initializer_list>
#include <string_view>
#include <vector>

#include "internal/xerror/xerror.h"

namespace lr::biz::app {
namespace {

namespace cmd = repo::app;
using util::CommandRules;
using util::RuleOf;

// An initializer_list lets a table write its own entries as a braced list straight in the call.
// The array behind it dies with that call's full expression, so a helper must copy the entries and
// never keep the list.
template <class C>
using Entries = std::initializer_list<typename CommandRules<C>::Entry>;

// The texts the list commands share.
constexpr char kLimit[] = "range(0|500)~列表取值条数范围: 0-500";
constexpr char kOffset[] = "range(0|9999999)~起始条数范围: 0-9999999";
constexpr char kSiteId[] = "required~站点ID不能为空";
constexpr char kOrder[] = "optional,in(asc|desc)~排序方式只能为 asc(正序-默认)desc(倒序)";
constexpr char kRandomOrder[] =
    "optional,in(asc|desc|random)~排序方式只能为 asc(正序-默认)desc(倒序) random(随机)";
// The article list's text has one more blank, before "desc".
constexpr char kArticleOrder[] =
    "optional,in(asc|desc|random)~排序方式只能为 asc(正序-默认) desc(倒序) random(随机)";
constexpr char kOrderSort[] =
    "optional,in(created_at|updated_at|order)~排序字段仅支持 created_at(创建时间) "
    "updated_at(更新时间) order(序号-默认)";
// Used by the actor and role lists. Unlike kOrderSort it does not accept "order", so a sort that
// is valid for categories is refused for actors.
constexpr char kCreatedSort[] =
    "optional,in(created_at|updated_at)~排序字段仅支持 created_at(创建时间-默认) "
    "updated_at(更新时间)";
constexpr char kPosition[] = "optional,in(1|2)~位置只能为1 2";

// A list's table: its page, its sort and order with their own texts, then its own fields. The
// failures are sorted, so where a field stands in the table changes no message.
template <class C>
CommandRules<C> Listed(std::string_view sort, std::string_view order, Entries<C> own) {
  // An initializer_list cannot grow, so the four shared entries start a vector and the command's
  // own are appended. C must have limit, offset, sort and order members, or the instantiation does
  // not compile.
  std::vector<typename CommandRules<C>::Entry> all = {
      RuleOf<&C::limit>("Limit", kLimit),
      RuleOf<&C::offset>("Offset", kOffset),
      RuleOf<&C::sort>("Sort", sort),
      RuleOf<&C::order>("Order", order),
  };
  all.insert(all.end(), own);
  return CommandRules<C>(all);
}

// One item of a site: its id, with the text naming what is missing, and the site.
template <class C>
CommandRules<C> SiteItem(std::string_view id) {
  return {RuleOf<&C::id>("Id", id), RuleOf<&C::site_id>("SiteId", kSiteId)};
}

// A chapter list: the page and the parent, which may be left out.
template <auto Parent, class C>
CommandRules<C> Chapters(std::string_view parent) {
  // The parent is a template argument because its field differs by command, picture_id or
  // article_id. It comes before C, which appears only in the return type, so callers spell out
  // both.
  return {RuleOf<Parent>(parent, "optional"), RuleOf<&C::limit>("Limit", kLimit),
          RuleOf<&C::offset>("Offset", kOffset)};
}

// Pictures and articles share this command type, so a RulesOf specialization, picked by type
// alone, could not tell them apart. The order text is therefore a parameter, and CheckPictureList
// and CheckArticleList each build their own table.
CommandRules<cmd::ContentListCmd> ContentRules(std::string_view order) {
  using C = cmd::ContentListCmd;
  return Listed<C>(
      "optional,in(created_at|updated_at|popularity)~排序字段仅支持 "
      "created_at(创建时间) updated_at(更新时间) popularity(人气)",
      order,
      {
          RuleOf<&C::sub_category_id>("SubCategoryId", "optional"),
          RuleOf<&C::category_id>("CategoryId", "optional"),
          RuleOf<&C::price_type>("PriceType", "optional,in(1|2)~价格类型范围: 1: 免费 2: 付费"),
          RuleOf<&C::site_id>("SiteId", kSiteId),
          RuleOf<&C::types>("Types", "optional"),
          RuleOf<&C::keyword>("Keyword", "optional"),
          RuleOf<&C::id_list>("IdList", "optional"),
      });
}

}  // namespace

// RulesOf takes no arguments: the return type alone tells the compiler which command this
// specialization serves. A new command needs a specialization of its own.
template <>
CommandRules<cmd::CategoryListCmd> RulesOf() {
  using C = cmd::CategoryListCmd;
  return Listed<C>(
      kOrderSort, kOrder,
      {
          RuleOf<&C::position>("Position", kPosition),
          RuleOf<&C::module>("Module", "required~模块类型不能为空,in(1|2|3)~模块类型只能为1 2 3"),
          RuleOf<&C::type>("Type", "optional,in(1|2)~分类类型只能为1(主分类) 2(子分类)"),
          RuleOf<&C::site_id>("SiteId", kSiteId),
          RuleOf<&C::parent_id>("ParentId", ""),
          RuleOf<&C::id_list>("IdList", ""),
      });
}

template <>
CommandRules<cmd::AlbumListCmd> RulesOf() {
  using C = cmd::AlbumListCmd;
  // Here "required" has no message of its own, whereas the category list gives the missing module
  // a separate one.
  return Listed<C>(
      kOrderSort, kOrder,
      {
          RuleOf<&C::position>("Position", kPosition),
          RuleOf<&C::module>("Module", "required,in(1|2|3)~模块类型只能为1(影片) 2(图集) 3(小说)"),
          RuleOf<&C::site_id>("SiteId", kSiteId),
      });
}

template <>
CommandRules<cmd::TypesListCmd> RulesOf() {
  using C = cmd::TypesListCmd;
  return Listed<C>(kOrderSort, kOrder,
                   {
                       RuleOf<&C::module>("Module", "required,in(1|2|3)~模块类型只能为1 2 3"),
                       RuleOf<&C::category_id>("CategoryId", "optional"),
                       RuleOf<&C::site_id>("SiteId", kSiteId),
                   });
}

template <>
CommandRules<cmd::AreaListCmd> RulesOf() {
  using C = cmd::AreaListCmd;
  return {RuleOf<&C::site_id>("SiteId", kSiteId)};
}

template <>
CommandRules<cmd::GetVideoOptionCmd> RulesOf() {
  using C = cmd::GetVideoOptionCmd;
  return {RuleOf<&C::site_id>("SiteId", kSiteId), RuleOf<&C::key>("Key", "required~key不能为空")};
}

template <>
CommandRules<cmd::AdvertisingListCmd> RulesOf() {
  using C = cmd::AdvertisingListCmd;
  // The table asks for a library where most lists ask for a site. The type has a range but is
  // marked neither required nor optional.
  return Listed<C>(kOrderSort, kOrder,
                   {
                       RuleOf<&C::library_id>("LibraryId", "required~广告库ID不能为空"),
                       RuleOf<&C::type>("Type",
                                        "range(1|8)~广告类型范围: 1: 启动广告 2: 弹窗广告 3: "
                                        "轮播广告 4: 横幅广告 5: 底部广告 6: 播放前广告 7: "
                                        "播放暂停广告 8: 专栏广告"),
                   });
}

template <>
CommandRules<cmd::GetTemplateAppCmd> RulesOf() {
  using C = cmd::GetTemplateAppCmd;
  // AppUseCase::GetTemplate wraps its bare id in this command so that it passes through the same
  // check as the others.
  return {RuleOf<&C::id>("Id", "required~模板ID不能为空")};
}

template <>
CommandRules<cmd::VideoListCmd> RulesOf() {
  using C = cmd::VideoListCmd;
  // The three score columns can be sorted on only in this list. The price type is merely optional
  // here, while ContentRules limits it to 1 or 2.
  return Listed<C>(
      "optional,in(created_at|updated_at|popularity|score|score_douban|score_imdb)"
      "~排序字段仅支持 created_at(创建时间) updated_at(更新时间) popularity(人气) "
      "score(评分) score_douban(豆瓣评分) score_imdb(imdb评分)",
      kRandomOrder,
      {
          RuleOf<&C::category_id>("CategoryId", "optional"),
          RuleOf<&C::sub_category_id>("SubCategoryId", "optional"),
          RuleOf<&C::area_id>("AreaId", "optional"),
          RuleOf<&C::year>("Year", "optional"),
          RuleOf<&C::lang>("Lang", "optional"),
          RuleOf<&C::person_id>("PersonId", "optional"),
          RuleOf<&C::keyword>("Keyword", "optional"),
          RuleOf<&C::site_id>("SiteId", kSiteId),
          RuleOf<&C::types>("Types", "optional"),
          RuleOf<&C::album_id>("AlbumId", "optional"),
          RuleOf<&C::no_id>("NoID", "optional"),
          RuleOf<&C::price_type>("PriceType", "optional"),
          RuleOf<&C::id_list>("IdList", "optional"),
      });
}

template <>
CommandRules<cmd::GetVideoCmd> RulesOf() {
  return SiteItem<cmd::GetVideoCmd>("required~视频ID不能为空");
}

template <>
CommandRules<cmd::VideoPersonListCmd> RulesOf() {
  using C = cmd::VideoPersonListCmd;
  // SiteItem reads a field called id, but this command names its item video_id, so the pair is
  // written out.
  return {RuleOf<&C::video_id>("VideoId", "required~视频ID不能为空"),
          RuleOf<&C::site_id>("SiteId", kSiteId)};
}

template <>
CommandRules<cmd::GetPictureCmd> RulesOf() {
  return SiteItem<cmd::GetPictureCmd>("required~图片ID不能为空");
}

template <>
CommandRules<cmd::GetArticleCmd> RulesOf() {
  return SiteItem<cmd::GetArticleCmd>("required~文章ID不能为空");
}

template <>
CommandRules<cmd::PictureChapterListCmd> RulesOf() {
  return Chapters<&cmd::PictureChapterListCmd::picture_id, cmd::PictureChapterListCmd>("PictureId");
}

template <>
CommandRules<cmd::ArticleChapterListCmd> RulesOf() {
  return Chapters<&cmd::ArticleChapterListCmd::article_id, cmd::ArticleChapterListCmd>("ArticleId");
}

template <>
CommandRules<cmd::GetPictureChapterCmd> RulesOf() {
  using C = cmd::GetPictureChapterCmd;
  // A chapter is addressed by its parent and its number, and both are required. Neither this table
  // nor the article one checks a site.
  return {RuleOf<&C::picture_id>("PictureId", "required~图集ID不能为空"),
          RuleOf<&C::number>("Number", "required~图集序号不能为空")};
}

template <>
CommandRules<cmd::GetArticleChapterCmd> RulesOf() {
  using C = cmd::GetArticleChapterCmd;
  return {RuleOf<&C::article_id>("ArticleId", "required~文章ID不能为空"),
          RuleOf<&C::number>("Number", "required~章节序号不能为空")};
}

template <>
CommandRules<cmd::ActorListCmd> RulesOf() {
  using C = cmd::ActorListCmd;
  return Listed<C>(kCreatedSort, kOrder,
                   {
                       RuleOf<&C::area_id>("AreaId", "optional"),
                       RuleOf<&C::keyword>("Keyword", "optional"),
                       RuleOf<&C::nationality>("Nationality", "optional"),
                       RuleOf<&C::category_id>("CategoryId", "optional"),
                       RuleOf<&C::site_id>("SiteId", kSiteId),
                       RuleOf<&C::id_list>("IDList", "optional"),
                   });
}

template <>
CommandRules<cmd::GetActorCmd> RulesOf() {
  return SiteItem<cmd::GetActorCmd>("required~演员ID不能为空");
}

template <>
CommandRules<cmd::ActorCategoryListCmd> RulesOf() {
  using C = cmd::ActorCategoryListCmd;
  return Listed<C>(kOrderSort, kOrder, {RuleOf<&C::site_id>("SiteId", kSiteId)});
}

template <>
CommandRules<cmd::RoleListCmd> RulesOf() {
  using C = cmd::RoleListCmd;
  // The video is required and the person only narrows the request, so a cast can be asked for
  // without naming anyone.
  return Listed<C>(kCreatedSort, kOrder,
                   {
                       RuleOf<&C::video_id>("VideoId", "required~视频ID不能为空"),
                       RuleOf<&C::person_id>("PersonId", "optional"),
                       RuleOf<&C::site_id>("SiteId", kSiteId),
                   });
}

template <>
CommandRules<cmd::CreateOrUpdatePopCmd> RulesOf() {
  using C = cmd::CreateOrUpdatePopCmd;
  // Only the module carries rules; the identifiers are tested by the count itself.
  return {RuleOf<&C::module>("Module", "required~模块不能为空,range(1|5)~模块只能为1 2 3 4 5")};
}

template <>
CommandRules<cmd::GetExtraCmd> RulesOf() {
  using C = cmd::GetExtraCmd;
  // Narrower than the count's table above: module 4 or 5 passes there but is refused here, so a
  // view can be counted for a module whose record this command cannot ask for.
  return {RuleOf<&C::res_id>("ResID", "required~资源ID不能为空"),
          RuleOf<&C::module>("Module", "required,in(1|2|3)~模块类型只能为1 2 3")};
}

std::string CheckPictureList(const cmd::ContentListCmd& c) {
  // The table is built on the first call and then reused. C++ makes that initialization
  // thread-safe, and later calls only read the const table.
  static const CommandRules<cmd::ContentListCmd> rules = ContentRules(kRandomOrder);
  return rules.Check(c);
}

std::string CheckArticleList(const cmd::ContentListCmd& c) {
  // A separate static from the picture table, because the order message differs by one blank and
  // clients receive these texts.
  static const CommandRules<cmd::ContentListCmd> rules = ContentRules(kArticleOrder);
  return rules.Check(c);
}

std::string Check(const cmd::VideoGroupsCmd& c) {
  // Without ids there is nothing to fetch, so the limit and site are not looked at: even a limit
  // of 501 passes when the list is empty.
  if (c.ids.empty()) return {};
  // Borrows the video list's table, so a group request with ids and a limit of 501 gets the same
  // message as a plain list. Only these two fields are filled and the rest keep their defaults.
  // Designated initializers must follow the declaration order of the members, so limit stays
  // before site_id.
  return Check(cmd::VideoListCmd{.limit = c.limit, .site_id = c.site_id});
}

// An empty message becomes a default Error, which tests false in the callers' "if (Error e = ...)"
// and lets them go on. Any other text is carried unchanged in the invalid-parameter error.
Error Checked(std::string message) {
  return message.empty() ? Error() : xerror::InvalidParam.ErrWithMsg(message);
}

}  // namespace lr::biz::app
