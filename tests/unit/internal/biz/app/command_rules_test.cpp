// The front-end commands' rule tables: every table parses, and the texts a caller meets are the
// system's own, sorted and joined.
#include "internal/biz/app/command_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace lr::biz::app {
namespace {

namespace cmd = repo::app;

// The check is stored as a function, so commands of different types fit into one table and each
// runs inside the loop, under its own trace. An empty want means the command is accepted.
struct Case {
  std::string what;
  std::function<std::string()> check;
  std::string want;
};

TEST(CommandRulesTest, TextsOfTheFrontEndCommands) {
  // Fields left out of a command keep their defaults, so a missing site shows up as a second text
  // next to the one being tested. Texts are joined with ";" in byte order, which puts the
  // library's English "Module: ..." before the Chinese ones. What zero means depends on the
  // command: a category or album list refuses module 0, each with a different text, while
  // advertising type 0 passes. The count command needs no resource for module 5. Limits are
  // inclusive, so 501 is the first value refused, but a groups command without groups passes even
  // with that limit.
  const std::vector<Case> cases = {
      {"category: limit and site",
       [] { return Check(cmd::CategoryListCmd{.limit = 600, .module = 1}); },
       "列表取值条数范围: 0-500;站点ID不能为空"},
      {"category: no module", [] { return Check(cmd::CategoryListCmd{.limit = 600}); },
       "列表取值条数范围: 0-500;模块类型不能为空;站点ID不能为空"},
      {"category: bad module, position, type, sort, order",
       [] {
         // Five fields are wrong and the site is valid, so exactly five texts come back, in sorted
         // order and not in the order of the fields. "ASC" fails because the match is
         // case-sensitive. Designated initializers must follow the declaration order of the
         // struct, so reordering its members stops these lines from compiling.
         return Check(cmd::CategoryListCmd{
             .sort = "name", .order = "ASC", .position = 3, .module = 4, .type = 3, .site_id = 1});
       },
       "位置只能为1 2;分类类型只能为1(主分类) 2(子分类);排序字段仅支持 created_at(创建时间) "
       "updated_at(更新时间) order(序号-默认);排序方式只能为 asc(正序-默认)desc(倒序);"
       "模块类型只能为1 2 3"},
      {"category: negative offset",
       [] { return Check(cmd::CategoryListCmd{.offset = -1, .module = 1, .site_id = 1}); },
       "起始条数范围: 0-9999999"},
      {"album: zero module has no text of its own",
       [] { return Check(cmd::AlbumListCmd{.site_id = 1}); }, "Module: non zero value required"},
      {"album: module 4", [] { return Check(cmd::AlbumListCmd{.module = 4, .site_id = 1}); },
       "模块类型只能为1(影片) 2(图集) 3(小说)"},
      {"types: zero module", [] { return Check(cmd::TypesListCmd{.site_id = 1}); },
       "Module: non zero value required"},
      {"option: no key", [] { return Check(cmd::GetVideoOptionCmd{.site_id = 1}); }, "key不能为空"},
      {"advertising: no library", [] { return Check(cmd::AdvertisingListCmd{}); },
       "广告库ID不能为空"},
      {"advertising: type 9",
       [] { return Check(cmd::AdvertisingListCmd{.library_id = 1, .type = 9}); },
       "广告类型范围: 1: 启动广告 2: 弹窗广告 3: 轮播广告 4: 横幅广告 5: 底部广告 6: 播放前广告 "
       "7: 播放暂停广告 8: 专栏广告"},
      {"advertising: type 0 is every kind",
       [] { return Check(cmd::AdvertisingListCmd{.library_id = 1}); }, ""},
      {"template: no id", [] { return Check(cmd::GetTemplateAppCmd{}); }, "模板ID不能为空"},
      {"video list: random and score_imdb pass",
       [] {
         // Both values belong to the video list's own table: the category list above offers
         // neither "score_imdb" as a sort field nor "random" as an order. The allowed sets
         // therefore cannot be shared between commands.
         return Check(cmd::VideoListCmd{.sort = "score_imdb", .order = "random", .site_id = 1});
       },
       ""},
      {"video list: bad sort and order",
       [] { return Check(cmd::VideoListCmd{.sort = "name", .order = "ASC", .site_id = 1}); },
       "排序字段仅支持 created_at(创建时间) updated_at(更新时间) popularity(人气) score(评分) "
       "score_douban(豆瓣评分) score_imdb(imdb评分);排序方式只能为 asc(正序-默认)desc(倒序) "
       "random(随机)"},
      {"video list: any price type passes",
       [] { return Check(cmd::VideoListCmd{.site_id = 1, .price_type = 5}); }, ""},
      {"video: no id", [] { return Check(cmd::GetVideoCmd{.site_id = 1}); }, "视频ID不能为空"},
      // The groups' lists answer what the list of one group would.
      {"video groups: limit and site",
       [] { return Check(cmd::VideoGroupsCmd{.limit = 501, .ids = {10}}); },
       "列表取值条数范围: 0-500;站点ID不能为空"},
      {"video groups: none is no read and no refusal",
       [] { return Check(cmd::VideoGroupsCmd{.limit = 501}); }, ""},
      {"atlas list order", [] { return CheckPictureList({.order = "x", .site_id = 1}); },
       "排序方式只能为 asc(正序-默认)desc(倒序) random(随机)"},
      // The article text has one blank more, before "desc".
      {"article list order", [] { return CheckArticleList({.order = "x", .site_id = 1}); },
       "排序方式只能为 asc(正序-默认) desc(倒序) random(随机)"},
      {"atlas list: price type 3", [] { return CheckPictureList({.price_type = 3, .site_id = 1}); },
       "价格类型范围: 1: 免费 2: 付费"},
      {"atlas chapter: no number", [] { return Check(cmd::GetPictureChapterCmd{.picture_id = 1}); },
       "图集序号不能为空"},
      {"article chapter: nothing", [] { return Check(cmd::GetArticleChapterCmd{}); },
       "文章ID不能为空;章节序号不能为空"},
      {"chapter list: limit", [] { return Check(cmd::PictureChapterListCmd{.limit = 501}); },
       "列表取值条数范围: 0-500"},
      {"actors: sort name", [] { return Check(cmd::ActorListCmd{.sort = "name", .site_id = 1}); },
       "排序字段仅支持 created_at(创建时间-默认) updated_at(更新时间)"},
      {"actor: no id", [] { return Check(cmd::GetActorCmd{.site_id = 1}); }, "演员ID不能为空"},
      {"role list: no video", [] { return Check(cmd::RoleListCmd{.site_id = 1}); },
       "视频ID不能为空"},
      {"count: no module", [] { return Check(cmd::CreateOrUpdatePopCmd{.res_id = 1}); },
       "模块不能为空"},
      {"count: module 6", [] { return Check(cmd::CreateOrUpdatePopCmd{.res_id = 1, .module = 6}); },
       "模块只能为1 2 3 4 5"},
      {"count: module 5", [] { return Check(cmd::CreateOrUpdatePopCmd{.module = 5}); }, ""},
      {"extra: nothing", [] { return Check(cmd::GetExtraCmd{}); },
       "Module: non zero value required;资源ID不能为空"},
      {"extra: module 4", [] { return Check(cmd::GetExtraCmd{.res_id = 1, .module = 4}); },
       "模块类型只能为1 2 3"},
  };
  // The whole joined string is compared, so a missing, additional or reordered text fails the
  // case. The trace names the row, which the shared assertion line could not do by itself.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.check(), c.want);
  }
}

// Every table parses (a malformed one throws on first use) and passes a valid command.
TEST(CommandRulesTest, EveryTableParses) {
  // These commands set just what their tables require. An empty result proves both that the table
  // could be read and that no rule refuses a minimal valid command.
  EXPECT_EQ(Check(cmd::AreaListCmd{.site_id = 1}), "");
  // Both identifiers are given here, as the similar role list above is refused when the video is
  // missing.
  EXPECT_EQ(Check(cmd::VideoPersonListCmd{.video_id = 1, .site_id = 1}), "");
  EXPECT_EQ(Check(cmd::GetPictureCmd{.id = 1, .site_id = 1}), "");
  EXPECT_EQ(Check(cmd::GetArticleCmd{.id = 1, .site_id = 1}), "");
  // Passes with nothing set: neither the article nor the site is required by this table, and a
  // limit of 0 lies inside the allowed range.
  EXPECT_EQ(Check(cmd::ArticleChapterListCmd{}), "");
  // The sort value "order" is accepted here, while the actor list has a narrower set of sort
  // fields.
  EXPECT_EQ(Check(cmd::ActorCategoryListCmd{.site_id = 1, .sort = "order"}), "");
  // Module has to be given, since 0 is refused for this command; 3 is accepted.
  EXPECT_EQ(Check(cmd::TypesListCmd{.module = 3, .site_id = 1}), "");
}

}  // namespace
}  // namespace lr::biz::app
