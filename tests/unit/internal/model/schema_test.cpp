// The row descriptions checked against the table list, the per-table column counts and the
// naming, key, time-stamp, soft-delete and default rules, written out here independently.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "internal/model/admin.h"
#include "internal/model/back_table.h"
#include "internal/model/column_default.h"
#include "internal/model/play_line.h"
#include "internal/model/table_list.h"
#include "internal/model/video.h"

namespace lr::model {
namespace {

// Joins the main list and then the backup list into a fresh vector of pointers. The per-table
// checks below walk this vector, so a table added to either list falls under the general key,
// time-stamp, default and naming rules at once, and stays failing until the hand-written
// expectations here name it where it needs an entry.
std::vector<const TableInfo*> AllTables() {
  std::vector<const TableInfo*> all(TableList().begin(), TableList().end());
  all.insert(all.end(), BackupTableList().begin(), BackupTableList().end());
  return all;
}

// Scans both lists and compares names by content. The pointer returned refers to the described
// table itself, not to the temporary vector, so it stays usable after the call. An unknown name
// gives null.
const TableInfo* FindTable(std::string_view name) {
  for (const TableInfo* t : AllTables())
    if (name == t->name) return t;
  return nullptr;
}

// Goes through FindTable and then the table's own Find, whose negative result means that no such
// column exists. Both an unknown table and an unknown column come back as null, so callers assert
// on the pointer before reading through it.
const Column* FindColumn(std::string_view table, std::string_view column) {
  const TableInfo* t = FindTable(table);
  if (t == nullptr) return nullptr;
  const int i = t->Find(column);
  return i < 0 ? nullptr : &t->columns[static_cast<size_t>(i)];
}

TEST(ModelTableListTest, MainTablesInCreationOrderWithComments) {
  // Order matters here: entry i is compared with position i of both lists, so a new main table
  // needs its row at the same place as in the table list.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"t_admin", "管理员表"},
      {"t_admin_login_record", "管理员登录记录表"},
      {"t_advertising_library", "广告库表"},
      {"t_advertising", "广告表"},
      {"t_collect", "采集表"},
      {"t_collect_log", "采集日志表"},
      {"t_collect_detail", "采集详情表"},
      {"t_collect_task", "采集任务表"},
      {"t_system_config", "系统配置"},
      {"t_adv_position", "广告位表"},
      {"t_adv_position_bind", "广告位绑定表"},
      {"t_template", "模板表"},
      {"t_play_line", "播放线路表"},
      {"t_token", "token"},
      {"t_picture", "图片表"},
      {"t_album", "专辑表"},
      {"t_types", "类型表"},
      {"t_album_collection", "专辑收藏表"},
      {"t_video", "视频表"},
      {"t_video_area", "地区表"},
      {"t_video_option", "视频配置表"},
      {"t_video_person", "视频人物表"},
      {"t_article", "文章表"},
      {"t_article_chapter", "文章章节表"},
      {"t_categ", "分类表"},
      {"t_keyword", "关键词表"},
      {"t_person", "人物表"},
      {"t_person_categ", "人物分类表"},
      {"t_picture_chapter", "图片章节表"},
      {"t_site", "站点表"},
      {"t_role", "角色表"},
      {"t_extra", "附加信息表"},
      {"t_tag", "标签表"},
      {"t_tag_relation", "标签关联表"},
      {"t_type_relation", "类型关联表"},
      {"t_pop_day", "日人气表"},
  };
  // Both sizes are asserted, not just expected, because the loop indexes the two lists up to
  // expected.size() and would run past the end of a shorter one.
  ASSERT_EQ(TableList().size(), expected.size());
  ASSERT_EQ(ModelsList().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(TableList()[i]->name, expected[i].first);
    EXPECT_EQ(TableList()[i]->comment, expected[i].second);
    EXPECT_EQ(ModelsList()[i].TableName(), expected[i].first);
    EXPECT_EQ(ModelsList()[i].TableComment(), expected[i].second);
  }
  // The same wrapper built directly from a row type's description must give the name held as a
  // constant on that type, which ties the list entries to the row classes.
  EXPECT_EQ(Models(TableOf<Video>()).TableName(), Video::kTableName);
  EXPECT_STREQ(Video::kTableComment, "视频表");
}

TEST(ModelTableListTest, BackupCatalogueHoldsItsTwoTablesInOrder) {
  // Fatal on a mismatch, since the lines below index positions 0 and 1.
  ASSERT_EQ(BackupTableList().size(), 2u);
  EXPECT_STREQ(BackupTableList()[0]->name, "t_back_table");
  EXPECT_STREQ(BackupTableList()[1]->name, "t_back_info");
  EXPECT_STREQ(BackupTableList()[0]->comment, "");
  EXPECT_STREQ(BackupTableList()[1]->comment, "");
}

// Columns, then how many are 64-bit, 32-bit, text and soft-deletion time.
TEST(ModelSchemaTest, ColumnCountsByValueTypePerTable) {
  struct Case {
    const char* table;
    size_t columns, int64s, int32s, texts, uint64s;
  };
  // In each row the four type counts add up to the column count, for example 4 + 1 + 6 + 1 = 12
  // for t_admin. A column of some further value type would therefore break the total even if the
  // four counts still held. The order of the rows does not matter, as each is looked up by name.
  const Case cases[] = {
      {"t_admin", 12, 4, 1, 6, 1},
      {"t_admin_login_record", 8, 3, 0, 5, 0},
      {"t_adv_position", 5, 3, 0, 1, 1},
      {"t_adv_position_bind", 5, 4, 1, 0, 0},
      {"t_advertising", 15, 4, 5, 5, 1},
      {"t_advertising_library", 13, 4, 4, 4, 1},
      {"t_album", 12, 5, 4, 2, 1},
      {"t_album_collection", 11, 7, 1, 2, 1},
      {"t_article", 23, 9, 5, 8, 1},
      {"t_article_chapter", 8, 5, 0, 2, 1},
      {"t_back_info", 8, 3, 2, 3, 0},
      {"t_back_table", 5, 3, 0, 2, 0},
      {"t_categ", 12, 6, 3, 2, 1},
      {"t_collect", 22, 6, 6, 9, 1},
      {"t_collect_detail", 11, 5, 2, 4, 0},
      {"t_collect_log", 10, 4, 4, 2, 0},
      {"t_collect_task", 23, 8, 8, 6, 1},
      {"t_extra", 28, 22, 5, 0, 1},
      {"t_keyword", 9, 5, 1, 2, 1},
      {"t_person", 36, 7, 4, 24, 1},
      {"t_person_categ", 8, 5, 1, 1, 1},
      {"t_picture", 25, 10, 6, 8, 1},
      {"t_picture_chapter", 8, 5, 0, 2, 1},
      {"t_play_line", 10, 4, 2, 4, 0},
      {"t_pop_day", 7, 6, 0, 0, 1},
      {"t_role", 18, 7, 2, 8, 1},
      {"t_site", 13, 5, 3, 4, 1},
      {"t_system_config", 7, 3, 1, 2, 1},
      {"t_tag", 7, 4, 1, 1, 1},
      {"t_tag_relation", 10, 6, 1, 2, 1},
      {"t_template", 16, 9, 3, 3, 1},
      {"t_token", 3, 2, 0, 1, 0},
      {"t_type_relation", 9, 5, 1, 2, 1},
      {"t_types", 11, 6, 2, 2, 1},
      {"t_video", 40, 9, 9, 21, 1},
      {"t_video_area", 7, 5, 0, 1, 1},
      {"t_video_option", 7, 4, 0, 2, 1},
      {"t_video_person", 9, 6, 1, 1, 1},
  };
  // With the sizes equal and each name found below, a table without a row here cannot go
  // unnoticed, as long as no name is listed twice.
  ASSERT_EQ(std::size(cases), AllTables().size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const TableInfo* t = FindTable(c.table);
    ASSERT_NE(t, nullptr);
    std::map<ValueType, size_t> n;
    // The map starts a missing type at 0, so reading a type that no column has, such as kUint64
    // for t_token, gives 0 and not an error.
    for (const Column& col : t->columns) ++n[col.type];
    EXPECT_EQ(t->columns.size(), c.columns);
    EXPECT_EQ(n[ValueType::kInt64], c.int64s);
    EXPECT_EQ(n[ValueType::kInt32], c.int32s);
    EXPECT_EQ(n[ValueType::kText], c.texts);
    EXPECT_EQ(n[ValueType::kUint64], c.uint64s);
  }
}

TEST(ModelSchemaTest, KeysTimeStampsAndSoftDelete) {
  // t_play_line belongs here although it has an f_deleted_at column: there the column is a plain
  // integer without the soft-delete flag, as the end of this test checks.
  const std::set<std::string> without_soft_delete = {"t_admin_login_record", "t_adv_position_bind",
                                                     "t_collect_log",        "t_collect_detail",
                                                     "t_play_line",          "t_token",
                                                     "t_back_table",         "t_back_info"};
  // These tables do have f_updated_at, but the column carries no automatic time, so the loop below
  // expects kNone for it instead of kUpdate.
  const std::set<std::string> manual_update_time = {"t_video", "t_article", "t_picture", "t_person",
                                                    "t_role"};
  // The same tables as in without_soft_delete except t_play_line, which keeps an update time.
  const std::set<std::string> without_update_time = {
      "t_admin_login_record", "t_adv_position_bind", "t_collect_log", "t_collect_detail", "t_token",
      "t_back_table",         "t_back_info"};
  size_t soft_deleted = 0;
  for (const TableInfo* t : AllTables()) {
    const std::string name = t->name;
    SCOPED_TRACE(name);
    // The key.
    const int pk = t->PrimaryKeyColumn();
    // Asserted because the next line reads columns[0] as the key. A failure ends the whole test,
    // so the tables after it are not checked in that run.
    ASSERT_EQ(pk, 0) << "the key is the first column";
    const Column& key = t->columns[0];
    EXPECT_STREQ(key.name, name == "t_token" ? "f_token" : "f_id");
    EXPECT_EQ(key.type, name == "t_token" ? ValueType::kText : ValueType::kInt64);
    // t_picture is the one table whose key is not marked not-null in its description.
    EXPECT_EQ(key.not_null, name != "t_picture");
    // Together with the check that the key is column 0, this rules out keys made of several
    // columns.
    for (size_t i = 1; i < t->columns.size(); ++i) EXPECT_FALSE(t->columns[i].primary_key);

    // Soft delete comes from the flag, on f_deleted_at only.
    const int sd = t->SoftDeleteColumn();
    // For these tables the lookup must report -1. For the others it must give a real index, which
    // is asserted before it is used to read the column.
    if (without_soft_delete.count(name)) {
      EXPECT_EQ(sd, -1);
    } else {
      ++soft_deleted;
      ASSERT_GE(sd, 0);
      const Column& c = t->columns[static_cast<size_t>(sd)];
      EXPECT_STREQ(c.name, "f_deleted_at");
      EXPECT_STREQ(c.field, "DeletedAt");
      EXPECT_STREQ(c.sql_type, "INTEGER");
      EXPECT_TRUE(c.not_null);
      EXPECT_EQ(c.type, ValueType::kUint64);
      // The soft-delete column must be the last one, so a new column in such a table has to go
      // before it.
      EXPECT_EQ(static_cast<size_t>(sd), t->columns.size() - 1);
    }
    for (const Column& c : t->columns) {
      // Compared as two booleans, so it holds both ways: an unsigned column must be the
      // soft-delete one, and the soft-delete column must be unsigned. This is why the uint64 count
      // in the table of counts is 0 or 1.
      EXPECT_EQ(c.type == ValueType::kUint64, c.soft_delete) << c.name;
    }

    // Time stamps.
    const int created = t->Find("f_created_at");
    const int updated = t->Find("f_updated_at");
    // Also a two-way check: t_admin_login_record must lack the creation time, and every other
    // table must have it.
    EXPECT_EQ(created < 0, name == "t_admin_login_record");
    EXPECT_EQ(updated < 0, without_update_time.count(name) == 1);
    for (size_t i = 0; i < t->columns.size(); ++i) {
      const Column& c = t->columns[i];
      // Starting from kNone makes the loop catch an automatic time on a column that should have
      // none, not only a missing one on the two time stamps.
      AutoTime want = AutoTime::kNone;
      // A table without the column has -1 in created or updated, which equals no index, so these
      // branches are simply not taken.
      if (static_cast<int>(i) == created) want = AutoTime::kCreate;
      if (static_cast<int>(i) == updated && !manual_update_time.count(name))
        want = AutoTime::kUpdate;
      EXPECT_EQ(c.auto_time, want) << c.name;
      if (static_cast<int>(i) == created || static_cast<int>(i) == updated) {
        // Time stamps declare no SQL type of their own, unlike the soft-delete column, which
        // declares INTEGER.
        EXPECT_STREQ(c.sql_type, "") << c.name;
        EXPECT_TRUE(c.not_null) << c.name;
        EXPECT_EQ(c.type, ValueType::kInt64) << c.name;
      }
    }
  }
  // The 36 main and 2 backup tables make 38, and 8 of them are listed as having no soft delete,
  // which leaves 30. Adding a table with soft delete means raising this number.
  EXPECT_EQ(soft_deleted, 30u);

  // The exception spelled out: the column name matches the soft-delete one, but the field is
  // DeleteAt, the type is signed and the flag is off. Soft delete thus follows the flag and not
  // the column name.
  const Column* plain = FindColumn("t_play_line", "f_deleted_at");
  ASSERT_NE(plain, nullptr);
  EXPECT_STREQ(plain->field, "DeleteAt");
  EXPECT_STREQ(plain->sql_type, "INTEGER");
  EXPECT_TRUE(plain->not_null);
  EXPECT_EQ(plain->type, ValueType::kInt64);
  EXPECT_FALSE(plain->soft_delete);
}

TEST(ModelSchemaTest, DeclaredDefaultsAreExactlyTheListedOnes) {
  // Each entry is table, column and the default exactly as declared, so a text default keeps its
  // single quotes, as in 'admin', while numbers stand bare.
  const std::set<std::tuple<std::string, std::string, std::string>> expected = {
      {"t_admin", "f_role", "'admin'"},
      {"t_advertising_library", "f_icon_type", "1"},
      {"t_advertising_library", "f_carousel_adv_duration", "5"},
      {"t_collect", "f_interface_type", "2"},
      {"t_collect", "f_harvest_lease_until", "0"},
      {"t_collect_detail", "status", "1"},
      {"t_collect_task", "f_status", "1"},
      {"t_collect_task", "f_order", "0"},
      {"t_collect_task", "f_claimed_fire_at", "0"},
      {"t_collect_task", "f_harvest_lease_until", "0"},
      {"t_play_line", "f_status", "1"},
      {"t_template", "f_type", "1"},
      {"t_template", "f_publish_status", "1"},
      {"t_template", "f_status", "1"},
  };
  // Collecting all declared defaults and comparing whole sets catches an extra default as well as
  // a missing or changed one. A null default_value means that none is declared, which differs from
  // a declared 0.
  std::set<std::tuple<std::string, std::string, std::string>> got;
  for (const TableInfo* t : AllTables())
    for (const Column& c : t->columns)
      if (c.default_value != nullptr) got.insert({t->name, c.name, c.default_value});
  EXPECT_EQ(got, expected);
}

// Every name that departs from the naming rule, and every declared type other than INTEGER,
// TEXT or none.
TEST(ModelSchemaTest, NamesAndTypesThatDepartFromTheRule) {
  struct Case {
    const char* table;
    const char* column;
    const char* field;
    const char* json;
    const char* sql_type;
    ValueType type;
  };
  // Some rows do follow the naming rule and pin its less obvious results, such as LastIP giving
  // last_ip and PlayURL giving play_url.
  const Case cases[] = {
      {"t_collect_detail", "data_type", "DataType", "data_type", "", ValueType::kInt32},
      {"t_collect_detail", "status", "Status", "status", "", ValueType::kInt32},
      {"t_collect_detail", "remark", "Remark", "remark", "", ValueType::kText},
      {"t_collect_detail", "f_site_category_id", "SiteCategoryId", "site_category", "",
       ValueType::kInt64},
      {"t_collect_detail", "f_site_sub_category_id", "SiteSubCategoryId", "site_sub_category", "",
       ValueType::kInt64},
      {"t_article_chapter", "f_url", "Content", "content", "TEXT", ValueType::kText},
      {"t_back_table", "f_created_at", "CreateAt", "created_at", "", ValueType::kInt64},
      {"t_advertising_library", "f_carousel_adv_duration", "CarouselAdvDurationdvDuration",
       "carousel_adv_duration", "INTEGER", ValueType::kInt32},
      {"t_play_line", "f_deleted_at", "DeleteAt", "deleted_at", "INTEGER", ValueType::kInt64},
      {"t_back_info", "f_bac_k_file_path", "BacKFilePath", "bac_k_file_path", "TEXT",
       ValueType::kText},
      {"t_collect_log", "f_collect_id", "CollectID", "log_id", "", ValueType::kInt64},
      {"t_collect_log", "f_site_id", "SiteId", "site_id", "INTEGER", ValueType::kInt64},
      {"t_collect_task", "f_collect_id", "CollectId", "collect_id", "", ValueType::kInt64},
      {"t_collect_task", "f_content_distribute", "ContentDistribute", "content_distribution", "",
       ValueType::kInt32},
      {"t_picture", "f_id", "ID", "picture_id", "", ValueType::kInt64},
      {"t_template", "f_video_site_id", "VideoSiteId", "video_site_id", "BIGINT",
       ValueType::kInt64},
      {"t_template", "f_article_site_id", "ArticleSiteId", "article_site_id", "BIGINT",
       ValueType::kInt64},
      {"t_template", "f_picture_site_id", "PictureSiteId", "picture_site_id", "BIGINT",
       ValueType::kInt64},
      {"t_video_person", "f_person_name", "PersonName", "person_name", "Text", ValueType::kText},
      {"t_collect", "f_site_name", "SiteName", "site_name", "TEXTe", ValueType::kText},
      {"t_collect", "f_collect_addr", "CollectAddr", "collect_addr", "INTEGER", ValueType::kText},
      {"t_admin", "f_last_ip", "LastIP", "last_ip", "TEXT", ValueType::kText},
      {"t_video", "f_play_url", "PlayURL", "play_url", "TEXT", ValueType::kText},
      {"t_advertising_library", "f_icon_url", "IconUrl", "icon_url", "TEXT", ValueType::kText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + "." + c.column);
    const Column* col = FindColumn(c.table, c.column);
    ASSERT_NE(col, nullptr);
    EXPECT_STREQ(col->field, c.field);
    EXPECT_STREQ(col->json_name, c.json);
    EXPECT_STREQ(col->sql_type, c.sql_type);
    EXPECT_EQ(col->type, c.type);
  }
  // No other declared type occurs.
  const std::set<std::string> odd = {"BIGINT", "Text", "TEXTe"};
  // Counts columns, not distinct types: three BIGINT in t_template, one Text in t_video_person and
  // one TEXTe in t_collect make the 5 expected below.
  size_t odd_count = 0;
  for (const TableInfo* t : AllTables())
    for (const Column& c : t->columns) {
      const std::string type = c.sql_type;
      // The comparison is case-sensitive, so Text is not taken for TEXT and counts as odd.
      if (type.empty() || type == "INTEGER" || type == "TEXT") continue;
      EXPECT_TRUE(odd.count(type)) << t->name << "." << c.name << " " << type;
      ++odd_count;
    }
  EXPECT_EQ(odd_count, 5u);
}

TEST(ModelSchemaTest, EveryColumnFollowsTheNamingRuleUnlessListed) {
  // Lower snake case of a field name, a run of capitals counting as one word.
  auto snake = [](std::string_view field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
      const char c = field[i];
      const bool upper = c >= 'A' && c <= 'Z';
      // The first letter never gets an underscore before it, and skipping it also keeps field[i -
      // 1] in range.
      if (upper && i > 0) {
        const bool prev_lower = field[i - 1] >= 'a' && field[i - 1] <= 'z';
        const bool next_lower = i + 1 < field.size() && field[i + 1] >= 'a' && field[i + 1] <= 'z';
        const bool prev_upper = field[i - 1] >= 'A' && field[i - 1] <= 'Z';
        // A word starts at a capital after a small letter, or at the last capital of a run when a
        // small letter follows. BacKFilePath shows both: K follows c, F follows K but precedes i,
        // and P follows e, giving bac_k_file_path. In CollectID the D follows a capital and ends
        // the name, so the result is collect_id.
        if (prev_lower || (prev_upper && next_lower)) out.push_back('_');
      }
      out.push_back(upper ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return out;
  };
  // Column and JSON names are excused separately. For example, t_collect_detail.status lacks the
  // f_ prefix but its JSON name still fits the field, so it is listed only here.
  const std::set<std::string> column_exceptions = {
      "t_collect_detail.data_type", "t_collect_detail.status",
      "t_collect_detail.remark",    "t_article_chapter.f_url",
      "t_back_table.f_created_at",  "t_advertising_library.f_carousel_adv_duration",
      "t_play_line.f_deleted_at"};
  // The reverse also occurs: t_picture.f_id fits its field ID, but its JSON name is picture_id, so
  // only the JSON check is skipped.
  const std::set<std::string> json_exceptions = {"t_collect_log.f_collect_id",
                                                 "t_collect_detail.f_site_category_id",
                                                 "t_collect_detail.f_site_sub_category_id",
                                                 "t_collect_task.f_content_distribute",
                                                 "t_picture.f_id",
                                                 "t_article_chapter.f_url",
                                                 "t_advertising_library.f_carousel_adv_duration",
                                                 "t_back_table.f_created_at",
                                                 "t_play_line.f_deleted_at"};
  for (const TableInfo* t : AllTables())
    for (const Column& c : t->columns) {
      const std::string key = std::string(t->name) + "." + c.name;
      if (!column_exceptions.count(key)) {
        EXPECT_EQ(c.name, "f_" + snake(c.field)) << key;
      }
      if (!json_exceptions.count(key)) {
        EXPECT_EQ(c.json_name, snake(c.field)) << key;
      }
    }
}

TEST(ModelColumnDefaultTest, DeclaredDefaultsReadAsValues) {
  const Column* role = FindColumn("t_admin", "f_role");
  const Column* duration = FindColumn("t_advertising_library", "f_carousel_adv_duration");
  const Column* name = FindColumn("t_admin", "f_username");
  ASSERT_TRUE(role && duration && name);
  auto r = DefaultValue(*role);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, db::Value(std::string("admin")));
  auto d = DefaultValue(*duration);
  ASSERT_TRUE(d.ok());
  // The column is 32-bit, yet its default is read as a 64-bit database value, so the expected
  // value must be built from int64_t.
  EXPECT_EQ(*d, db::Value(int64_t{5}));
  auto n = DefaultValue(*name);
  ASSERT_TRUE(n.ok());
  // A column without a declared default is no error: the call succeeds and yields a null value.
  EXPECT_TRUE(db::IsNull(*n));

  // Inside a quoted SQL default a doubled quote stands for one quote, so the outer quotes are
  // dropped and 'it''s' reads as it's.
  Column quoted{.name = "q",
                .field = "Q",
                .json_name = "q",
                .sql_type = "TEXT",
                .type = ValueType::kText,
                .default_value = "'it''s'"};
  auto q = DefaultValue(quoted);
  ASSERT_TRUE(q.ok());
  EXPECT_EQ(*q, db::Value(std::string("it's")));
  Column bad = quoted;
  // Neither a quoted text nor a whole number, so the call must report an error instead of
  // returning part of the value.
  bad.default_value = "1x";
  EXPECT_FALSE(DefaultValue(bad).ok());
}

TEST(ModelRowTest, RowsStartZeroAndMapOntoTheirColumns) {
  const Video video{};
  // Values are addressed by column position, so this loop reaches every mapped field of a fresh
  // row.
  for (size_t i = 0; i < TableOf<Video>().columns.size(); ++i) EXPECT_TRUE(IsZero(video, i)) << i;

  Admin admin;
  const TableInfo& t = TableOf<Admin>();
  // SetValue takes a column position. Find gives a signed index, and -1 for a missing column would
  // turn into a huge position in the cast, so the names used here must exist.
  SetValue(admin, static_cast<size_t>(t.Find("f_username")), db::Value(std::string("root")));
  SetValue(admin, static_cast<size_t>(t.Find("f_status")), db::Value(int64_t{2}));
  // The field is unsigned, but the database value that goes in and comes back out is a signed
  // 64-bit one, so both directions are checked with the same number.
  SetValue(admin, static_cast<size_t>(t.SoftDeleteColumn()), db::Value(int64_t{1700000000}));
  EXPECT_EQ(admin.username, "root");
  EXPECT_EQ(admin.status, 2);
  EXPECT_EQ(admin.deleted_at, 1700000000u);
  EXPECT_EQ(GetValue(admin, static_cast<size_t>(t.Find("f_deleted_at"))),
            db::Value(int64_t{1700000000}));

  PlayLine line;
  // Ties the field delete_at to the column f_deleted_at, whose names differ.
  line.delete_at = 7;
  EXPECT_EQ(GetValue(line, static_cast<size_t>(TableOf<PlayLine>().Find("f_deleted_at"))),
            db::Value(int64_t{7}));

  // The row count of a backup-catalogue row is a field but no column.
  BackTable row;
  row.table_rows = 12;
  EXPECT_EQ(TableOf<BackTable>().columns.size(), 5u);
  EXPECT_EQ(TableOf<BackTable>().Find("f_table_rows"), -1);
  EXPECT_EQ(row.table_rows, 12);
}

}  // namespace
}  // namespace lr::model
