/*
 * Checks the front-end commands against tables of rules before a read or count uses them. Each
 * function keeps its table in a local static, built on the first call, once even when calls race,
 * and only read after that. In a rule string a comma starts the next rule, "~" starts a rule's
 * message, and "|" separates the arguments inside brackets. The shared constants keep the paging,
 * sort and site texts alike across the lists. Overload resolution picks the table by command type,
 * except for the two content lists, which share one type.
 */
#include "internal/data/app/command_rules.h"

#include "internal/util/cmdrule/checker.h"

namespace lr::data::frontend {
namespace {

using util::CommandRules;
using util::RuleOf;

// The texts the list commands share.
constexpr char kLimit[] = "range(0|500)~列表取值条数范围: 0-500";
// Both ends belong to the range: 9999999 passes and 10000000 is refused.
constexpr char kOffset[] = "range(0|9999999)~起始条数范围: 0-9999999";
// The atlas and article reads put site_id into their conditions without a branch that skips it, so
// a command has to name its site.
constexpr char kSiteId[] = "required~站点ID不能为空";
// For lists without a random draw. Directed sorts descending on every text but "asc", so a
// misspelled order has to be caught here.
constexpr char kOrder[] = "optional,in(asc|desc)~排序方式只能为 asc(正序-默认)desc(倒序)";
// ReadPageOrDraw compares the order with "random" exactly, so the word must stay the same in both
// places.
constexpr char kRandomOrder[] =
    "optional,in(asc|desc|random)~排序方式只能为 asc(正序-默认)desc(倒序) random(随机)";
// The article list's text has one more blank, before "desc".
constexpr char kArticleOrder[] =
    "optional,in(asc|desc|random)~排序方式只能为 asc(正序-默认) desc(倒序) random(随机)";
// SortColumn puts "f_" before the name, so "order" is looked up as f_order. A name added here must
// be a column in the table of every list that uses this text, or its read answers an InvalidParam
// error.
constexpr char kOrderSort[] =
    "optional,in(created_at|updated_at|order)~排序字段仅支持 created_at(创建时间) "
    "updated_at(更新时间) order(序号-默认)";
constexpr char kPosition[] = "optional,in(1|2)~位置只能为1 2";

}  // namespace

// The module carries two rules with a message each, so a missing module and one outside 1 to 3 are
// told apart.
std::string Check(const cmd::CategoryListCmd& c) {
  using C = cmd::CategoryListCmd;
  static const CommandRules<C> rules = {
      RuleOf<&C::limit>("Limit", kLimit),
      RuleOf<&C::offset>("Offset", kOffset),
      RuleOf<&C::sort>("Sort", kOrderSort),
      RuleOf<&C::order>("Order", kOrder),
      RuleOf<&C::position>("Position", kPosition),
      RuleOf<&C::module>("Module", "required~模块类型不能为空,in(1|2|3)~模块类型只能为1 2 3"),
      RuleOf<&C::type>("Type", "optional,in(1|2)~分类类型只能为1(主分类) 2(子分类)"),
      RuleOf<&C::site_id>("SiteId", kSiteId),
      RuleOf<&C::parent_id>("ParentId", ""),
      RuleOf<&C::id_list>("IdList", ""),
  };
  return rules.Check(c);
}

// For the module only in() has a message here; the required before it brings no text of its own,
// unlike in the category table.
std::string Check(const cmd::AlbumListCmd& c) {
  using C = cmd::AlbumListCmd;
  static const CommandRules<C> rules = {
      RuleOf<&C::limit>("Limit", kLimit),
      RuleOf<&C::offset>("Offset", kOffset),
      RuleOf<&C::sort>("Sort", kOrderSort),
      RuleOf<&C::order>("Order", kOrder),
      RuleOf<&C::position>("Position", kPosition),
      RuleOf<&C::module>("Module", "required,in(1|2|3)~模块类型只能为1(影片) 2(图集) 3(小说)"),
      RuleOf<&C::site_id>("SiteId", kSiteId),
  };
  return rules.Check(c);
}

// The module is required, while category_id may be left out to list without naming a category.
std::string Check(const cmd::TypesListCmd& c) {
  using C = cmd::TypesListCmd;
  static const CommandRules<C> rules = {
      RuleOf<&C::limit>("Limit", kLimit),
      RuleOf<&C::offset>("Offset", kOffset),
      RuleOf<&C::sort>("Sort", kOrderSort),
      RuleOf<&C::order>("Order", kOrder),
      RuleOf<&C::module>("Module", "required,in(1|2|3)~模块类型只能为1 2 3"),
      RuleOf<&C::category_id>("CategoryId", "optional"),
      RuleOf<&C::site_id>("SiteId", kSiteId),
  };
  return rules.Check(c);
}

// The site is the only rule: this command has no limits, offsets or orders to check here.
std::string Check(const cmd::AreaListCmd& c) {
  using C = cmd::AreaListCmd;
  static const CommandRules<C> rules = {RuleOf<&C::site_id>("SiteId", kSiteId)};
  return rules.Check(c);
}

// Both the site and the key must be given; one without the other is refused.
std::string Check(const cmd::GetVideoOptionCmd& c) {
  using C = cmd::GetVideoOptionCmd;
  static const CommandRules<C> rules = {
      RuleOf<&C::site_id>("SiteId", kSiteId),
      RuleOf<&C::key>("Key", "required~key不能为空"),
  };
  return rules.Check(c);
}

// AdvertisingList filters by library_id in every case, so it is required. The type is a range, not
// a list of choices: 8 passes and 9 fails, and a new type needs both the upper bound and the
// message changed.
std::string Check(const cmd::AdvertisingListCmd& c) {
  using C = cmd::AdvertisingListCmd;
  static const CommandRules<C> rules = {
      RuleOf<&C::limit>("Limit", kLimit),
      RuleOf<&C::offset>("Offset", kOffset),
      RuleOf<&C::sort>("Sort", kOrderSort),
      RuleOf<&C::order>("Order", kOrder),
      RuleOf<&C::library_id>("LibraryId", "required~广告库ID不能为空"),
      RuleOf<&C::type>("Type",
                       "range(1|8)~广告类型范围: 1: 启动广告 2: 弹窗广告 3: 轮播广告 4: 横幅广告 "
                       "5: 底部广告 6: 播放前广告 7: 播放暂停广告 8: 专栏广告"),
  };
  return rules.Check(c);
}

// MustGetTemplate reads by the id alone, so there is no site rule here.
std::string Check(const cmd::GetTemplateAppCmd& c) {
  using C = cmd::GetTemplateAppCmd;
  static const CommandRules<C> rules = {RuleOf<&C::id>("Id", "required~模板ID不能为空")};
  return rules.Check(c);
}

// The sort names differ from kOrderSort: popularity and the scores are added and "order" is not
// accepted. The filters are optional and only the site is required.
std::string Check(const cmd::VideoListCmd& c) {
  using C = cmd::VideoListCmd;
  static const CommandRules<C> rules = {
      RuleOf<&C::limit>("Limit", kLimit),
      RuleOf<&C::offset>("Offset", kOffset),
      RuleOf<&C::sort>("Sort",
                       "optional,in(created_at|updated_at|popularity|score|score_douban|score_imdb)"
                       "~排序字段仅支持 created_at(创建时间) updated_at(更新时间) popularity(人气) "
                       "score(评分) score_douban(豆瓣评分) score_imdb(imdb评分)"),
      RuleOf<&C::order>("Order", kRandomOrder),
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
  };
  return rules.Check(c);
}

std::string Check(const cmd::GetVideoCmd& c) {
  using C = cmd::GetVideoCmd;
  static const CommandRules<C> rules = {
      RuleOf<&C::id>("Id", "required~视频ID不能为空"),
      RuleOf<&C::site_id>("SiteId", kSiteId),
  };
  return rules.Check(c);
}

std::string Check(const cmd::VideoPersonListCmd& c) {
  using C = cmd::VideoPersonListCmd;
  static const CommandRules<C> rules = {
      RuleOf<&C::video_id>("VideoId", "required~视频ID不能为空"),
      RuleOf<&C::site_id>("SiteId", kSiteId),
  };
  return rules.Check(c);
}

namespace {

using Content = cmd::ContentListCmd;

// Builds the table for both content lists, which differ only in the order text passed in. The
// callers pass constants with static storage, so the pointer outlives the tables. A price_type of
// 2 makes ContentList exclude the none and free types instead of matching one value.
CommandRules<Content> ContentRules(const char* order) {
  using C = Content;
  return {
      RuleOf<&C::limit>("Limit", kLimit),
      RuleOf<&C::offset>("Offset", kOffset),
      RuleOf<&C::sort>("Sort",
                       "optional,in(created_at|updated_at|popularity)~排序字段仅支持 "
                       "created_at(创建时间) updated_at(更新时间) popularity(人气)"),
      RuleOf<&C::order>("Order", order),
      RuleOf<&C::sub_category_id>("SubCategoryId", "optional"),
      RuleOf<&C::category_id>("CategoryId", "optional"),
      RuleOf<&C::price_type>("PriceType", "optional,in(1|2)~价格类型范围: 1: 免费 2: 付费"),
      RuleOf<&C::site_id>("SiteId", kSiteId),
      RuleOf<&C::types>("Types", "optional"),
      RuleOf<&C::keyword>("Keyword", "optional"),
      RuleOf<&C::id_list>("IdList", "optional"),
  };
}

}  // namespace

// Has its own name because the command type is the same as for articles, so an overload of Check
// could not tell them apart.
std::string CheckPictureList(const Content& c) {
  static const CommandRules<Content> rules = ContentRules(kRandomOrder);
  return rules.Check(c);
}

// Its static table is separate from the atlas one, so each list keeps its own order message.
std::string CheckArticleList(const Content& c) {
  static const CommandRules<Content> rules = ContentRules(kArticleOrder);
  return rules.Check(c);
}

// Only presence is tested here; an id that belongs to another site passes and is then answered as
// not found by MustGetPicture.
std::string Check(const cmd::GetPictureCmd& c) {
  using C = cmd::GetPictureCmd;
  static const CommandRules<C> rules = {
      RuleOf<&C::id>("Id", "required~图片ID不能为空"),
      RuleOf<&C::site_id>("SiteId", kSiteId),
  };
  return rules.Check(c);
}

std::string Check(const cmd::GetArticleCmd& c) {
  using C = cmd::GetArticleCmd;
  static const CommandRules<C> rules = {
      RuleOf<&C::id>("Id", "required~文章ID不能为空"),
      RuleOf<&C::site_id>("SiteId", kSiteId),
  };
  return rules.Check(c);
}

// There are no sort or order rules because PictureChapterList fixes the order by number, then id.
// With picture_id 0 that read adds no atlas condition and pages through the chapters of every
// atlas.
std::string Check(const cmd::PictureChapterListCmd& c) {
  using C = cmd::PictureChapterListCmd;
  static const CommandRules<C> rules = {
      RuleOf<&C::picture_id>("PictureId", "optional"),
      RuleOf<&C::limit>("Limit", kLimit),
      RuleOf<&C::offset>("Offset", kOffset),
  };
  return rules.Check(c);
}

// Twin of the atlas chapter check; an article_id of 0 likewise leaves the read without an article
// condition.
std::string Check(const cmd::ArticleChapterListCmd& c) {
  using C = cmd::ArticleChapterListCmd;
  static const CommandRules<C> rules = {
      RuleOf<&C::article_id>("ArticleId", "optional"),
      RuleOf<&C::limit>("Limit", kLimit),
      RuleOf<&C::offset>("Offset", kOffset),
  };
  return rules.Check(c);
}

// The atlas and the number together pick the chapter, so both are required; the command's read has
// no site condition.
std::string Check(const cmd::GetPictureChapterCmd& c) {
  using C = cmd::GetPictureChapterCmd;
  static const CommandRules<C> rules = {
      RuleOf<&C::picture_id>("PictureId", "required~图集ID不能为空"),
      RuleOf<&C::number>("Number", "required~图集序号不能为空"),
  };
  return rules.Check(c);
}

std::string Check(const cmd::GetArticleChapterCmd& c) {
  using C = cmd::GetArticleChapterCmd;
  static const CommandRules<C> rules = {
      RuleOf<&C::article_id>("ArticleId", "required~文章ID不能为空"),
      RuleOf<&C::number>("Number", "required~章节序号不能为空"),
  };
  return rules.Check(c);
}

// Only the two time columns can be sorted by, so kOrderSort with its "order" does not fit. The
// field names are written by hand and not derived from the members: this table says "IDList" where
// the video table says "IdList".
std::string Check(const cmd::ActorListCmd& c) {
  using C = cmd::ActorListCmd;
  static const CommandRules<C> rules = {
      RuleOf<&C::limit>("Limit", kLimit),
      RuleOf<&C::offset>("Offset", kOffset),
      RuleOf<&C::sort>("Sort",
                       "optional,in(created_at|updated_at)~排序字段仅支持 "
                       "created_at(创建时间-默认) updated_at(更新时间)"),
      RuleOf<&C::order>("Order", kOrder),
      RuleOf<&C::area_id>("AreaId", "optional"),
      RuleOf<&C::keyword>("Keyword", "optional"),
      RuleOf<&C::nationality>("Nationality", "optional"),
      RuleOf<&C::category_id>("CategoryId", "optional"),
      RuleOf<&C::site_id>("SiteId", kSiteId),
      RuleOf<&C::id_list>("IDList", "optional"),
  };
  return rules.Check(c);
}

std::string Check(const cmd::GetActorCmd& c) {
  using C = cmd::GetActorCmd;
  static const CommandRules<C> rules = {
      RuleOf<&C::id>("Id", "required~演员ID不能为空"),
      RuleOf<&C::site_id>("SiteId", kSiteId),
  };
  return rules.Check(c);
}

// Made up of shared texts only, so a change to one of those constants changes this check too.
std::string Check(const cmd::ActorCategoryListCmd& c) {
  using C = cmd::ActorCategoryListCmd;
  static const CommandRules<C> rules = {
      RuleOf<&C::site_id>("SiteId", kSiteId), RuleOf<&C::limit>("Limit", kLimit),
      RuleOf<&C::offset>("Offset", kOffset),  RuleOf<&C::sort>("Sort", kOrderSort),
      RuleOf<&C::order>("Order", kOrder),
  };
  return rules.Check(c);
}

// Roles are listed for one video, so video_id is required, while person_id only narrows the list.
std::string Check(const cmd::RoleListCmd& c) {
  using C = cmd::RoleListCmd;
  static const CommandRules<C> rules = {
      RuleOf<&C::limit>("Limit", kLimit),
      RuleOf<&C::offset>("Offset", kOffset),
      RuleOf<&C::sort>("Sort",
                       "optional,in(created_at|updated_at)~排序字段仅支持 "
                       "created_at(创建时间-默认) updated_at(更新时间)"),
      RuleOf<&C::order>("Order", kOrder),
      RuleOf<&C::video_id>("VideoId", "required~视频ID不能为空"),
      RuleOf<&C::person_id>("PersonId", "optional"),
      RuleOf<&C::site_id>("SiteId", kSiteId),
  };
  return rules.Check(c);
}

// The module range is wider than in GetExtraCmd: 4 and 5 pass here but are refused there.
std::string Check(const cmd::CreateOrUpdatePopCmd& c) {
  using C = cmd::CreateOrUpdatePopCmd;
  // Only the module carries rules; the identifiers are tested by the count itself.
  static const CommandRules<C> rules = {
      RuleOf<&C::module>("Module", "required~模块不能为空,range(1|5)~模块只能为1 2 3 4 5"),
  };
  return rules.Check(c);
}

// res_id and module are both required, and the module must be 1, 2 or 3.
std::string Check(const cmd::GetExtraCmd& c) {
  using C = cmd::GetExtraCmd;
  static const CommandRules<C> rules = {
      RuleOf<&C::res_id>("ResID", "required~资源ID不能为空"),
      RuleOf<&C::module>("Module", "required,in(1|2|3)~模块类型只能为1 2 3"),
  };
  return rules.Check(c);
}

}  // namespace lr::data::frontend
