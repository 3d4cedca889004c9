// The tag use case over the real repository on every engine: name clashes answered as
// "标签已存在" whatever the engine's wording, the list with its link counts, and the batch that
// the spreadsheet import hands over.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/biz/tag_usecase.h"
#include "internal/data/sql_tag_repo.h"
#include "lumenreel/v1/content/tag/tag.pb.h"
#include "tests/unit/internal/biz/catalogue/catalogue_fixture.h"

namespace lr::cataloguetest {
namespace {

namespace tag_api = ::api::duvevi_vovi::v1::content::tag;

// The use case runs here on a real repository, and the same repository is kept in the fixture so
// that a test can write links underneath it. Tags are created through the use case on one site,
// then looked up with raw SQL to see what was stored. Creation times are overwritten where the
// order of the list matters.
constexpr int64_t kTagSite = 4;

class TagUsecaseTest : public CatalogueFixture {
 protected:
  void SetUp() override {
    CatalogueFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    repo_ = data::NewTagRepo(data_);
    use_ = std::make_shared<biz::TagUseCase>(repo_);
  }

  Error AddTag(const std::string& name, tag_api::ModuleType module = tag_api::VideoModule) {
    model::Tag row;
    row.name = name;
    row.module = module;
    row.site_id = kTagSite;
    return use_->AddTag(Ctx(), row);
  }
  // Looks up by name and module without the site, which is enough while the tests create tags on a
  // single site; 0 means no live tag.
  int64_t TagId(const std::string& name, int32_t module = 1) {
    return Int("SELECT f_id FROM t_tag WHERE f_name = ? AND f_module = ? AND f_deleted_at = 0",
               {db::Value(name), db::Value(int64_t{module})});
  }

  std::shared_ptr<repo::TagRepo> repo_;
  std::shared_ptr<biz::TagUseCase> use_;
};

TEST_P(TagUsecaseTest, ClashesAnswerTagExists) {
  ASSERT_FALSE(AddTag("甲"));
  ASSERT_FALSE(AddTag("乙"));
  Error add = AddTag("甲");
  ASSERT_TRUE(add);
  EXPECT_EQ(add.code(), 400);
  EXPECT_EQ(add.reason(), "REQUEST_PARAMETER_ERROR");
  EXPECT_EQ(add.message(), "标签已存在");

  model::Tag rename;
  rename.id = TagId("甲");
  rename.name = "乙";
  Error res = use_->UpdateTag(Ctx(), rename);
  ASSERT_TRUE(res);
  EXPECT_EQ(res.reason(), "REQUEST_PARAMETER_ERROR");
  EXPECT_EQ(res.message(), "标签已存在");
  // The refused rename must leave the tag findable under its old name.
  EXPECT_GT(TagId("甲"), 0);
}

TEST_P(TagUsecaseTest, TheListCountsLinksNewestFirst) {
  ASSERT_FALSE(AddTag("旧"));
  ASSERT_FALSE(AddTag("新", tag_api::PersonModule));
  Exec("UPDATE t_tag SET f_created_at = 10 WHERE f_name = '旧'");
  Exec("UPDATE t_tag SET f_created_at = 20 WHERE f_name = '新'");
  const int64_t old_id = TagId("旧");
  model::Video v;
  v.id = 77;
  v.name = "v";
  v.site_id = kTagSite;
  CatalogueFixture::Add(v);
  // The third link has the name of the other tag but id 0. Counting by id gives that tag 0 links
  // and the old one 2, repeats included; counting by name would give it 1.
  ASSERT_FALSE(repo_->EditResTag(
      Ctx(), {.module = 1, .res_id = 77, .tags = {{old_id, "旧"}, {old_id, "旧"}, {0, "新"}}}));

  auto list = use_->ListTag(Ctx(), {.site_id = kTagSite});
  ASSERT_TRUE(list.ok()) << list.error().message();
  ASSERT_EQ(list->tags.size(), 2u);
  EXPECT_EQ(list->total, 2);
  // Created at 20 against 10, so it comes first.
  EXPECT_EQ(list->tags[0].tag.name, "新");
  EXPECT_EQ(list->tags[0].tag.module, tag_api::PersonModule);
  EXPECT_EQ(list->tags[0].links, 0);
  EXPECT_EQ(list->tags[0].tag.created_at, 20);
  EXPECT_EQ(list->tags[1].tag.id, old_id);
  EXPECT_EQ(list->tags[1].links, 2);
}

TEST_P(TagUsecaseTest, ABatchCreatesEachNewNameOnce) {
  ASSERT_FALSE(AddTag("有"));
  const int64_t kept = TagId("有");
  std::vector<model::Tag> rows;
  for (const char* name : {"有", "无", "无"}) {
    // The reference holds until the vector grows again, so it is used within this iteration and
    // not kept.
    model::Tag& t = rows.emplace_back();
    t.name = name;
    t.module = 1;
    t.site_id = kTagSite;
  }
  // The first row clashes with the stored tag and the third with the second, which leaves one new
  // row.
  ASSERT_FALSE(use_->BatchAddTag(Ctx(), rows));
  EXPECT_EQ(TagId("有"), kept);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_tag WHERE f_name = '无' AND f_site_id = ?",
                {db::Value(kTagSite)}),
            1);
  // Deleted rows are counted too, so a tag that was removed and inserted again would show up as a
  // third row.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_tag"), 2);

  ASSERT_FALSE(use_->DelTag(Ctx(), {kept}));
  EXPECT_EQ(TagId("有"), 0);
}

LR_ENGINE_SUITE(TagUsecaseTest);

}  // namespace
}  // namespace lr::cataloguetest
