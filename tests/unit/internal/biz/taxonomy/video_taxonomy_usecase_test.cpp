// The video use case's category and type operations over the real repositories on every
// engine: name clashes recognised by their kind, and the transactions of the delete and the
// batch updates undone as a whole.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "internal/biz/taxonomy_content.h"
#include "internal/biz/taxonomy_usecase.h"
#include "internal/data/sql_album_repo.h"
#include "internal/data/sql_video_repo.h"
#include "internal/service/video_taxonomy_services.h"
#include "tests/unit/internal/biz/taxonomy/taxonomy_fixture.h"

namespace lr::taxonomytest {
namespace {

namespace categ_api = ::api::duvevi_vovi::v1::content::video::categ;
namespace type_api = ::api::duvevi_vovi::v1::content::video::type;

class VideoTaxonomyUsecaseTest : public TaxonomyFixture {
 protected:
  void SetUp() override {
    TaxonomyFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // One use case serves both the category and the type service. It works on the fixture's own
    // repositories and data_, so the helpers' rows are visible to it and direct SQL sees what it
    // writes.
    auto taxonomy = std::make_shared<biz::TaxonomyUseCase>(
        biz::kVideoTaxonomy, biz::TaxonomyUseCaseDeps{.content = biz::NewVideoTaxonomyContent(
                                                          data::NewVideoRepo(data_), categ_),
                                                      .album_repo = data::NewAlbumRepo(data_),
                                                      .categ_repo = categ_,
                                                      .type_repo = types_,
                                                      .data = data_});
    categs_ = std::make_shared<service::VideoCategServiceService>(taxonomy);
    types_api_ = std::make_shared<service::VideoTypeServiceService>(taxonomy);
  }

  // Returns the entry so that a caller can attach sub-categories to it. The entry belongs to req,
  // so the pointer must not be used after req is gone. Order and status are fixed at 1, as these
  // tests turn on names and deletes.
  static categ_api::BatchUpdateCateg* BatchCateg(categ_api::BatchUpdateCategReq& req, int64_t id,
                                                 const std::string& name, int32_t deleted = 0) {
    auto* c = req.add_categs();
    c->set_id(id);
    c->set_name(name);
    c->set_order(1);
    c->set_status(1);
    c->set_deleted(deleted);
    return c;
  }
  static void BatchSub(categ_api::BatchUpdateCateg* c, int64_t id, const std::string& name,
                       int32_t deleted = 0) {
    auto* s = c->add_subcateg();
    s->set_id(id);
    s->set_name(name);
    s->set_status(1);
    s->set_deleted(deleted);
  }
  // A non-zero deleted turns the entry from an update into a delete; the tests then send an empty
  // name with it.
  static void BatchType(type_api::BatchUpdateTypeReq& req, int64_t id, const std::string& name,
                        int32_t deleted = 0) {
    auto* t = req.add_types();
    t->set_type_id(id);
    t->set_type_name(name);
    t->set_type_order(1);
    t->set_type_status(1);
    t->set_deleted(deleted);
  }
  std::string NameOf(const std::string& table, int64_t id) {
    return Text("SELECT f_name FROM " + table + " WHERE f_id = ? AND f_deleted_at = 0",
                {db::Value(id)});
  }

  std::shared_ptr<service::VideoCategServiceService> categs_;
  std::shared_ptr<service::VideoTypeServiceService> types_api_;
};

TEST_P(VideoTaxonomyUsecaseTest, NameClashesAnswerTheirOwnMessage) {
  const int64_t movie = AddTop("电影");
  const int64_t series = AddTop("剧集");
  const int64_t action = AddSub(movie, "动作");
  const int64_t love = AddSub(movie, "爱情");
  const int64_t comedy = AddType(movie, "喜剧");
  const int64_t drama = AddType(movie, "悲剧");

  struct Case {
    const char* name;
    std::function<Error()> run;
    std::string message;
  };
  // Single calls and batches report the same kind of clash in different words, such as 分类已存在
  // against 分类名称重复. Categories, sub-categories and types each have their own text, so the use case
  // has to tell which of them clashed.
  const std::vector<Case> cases = {
      {"add category",
       [&] {
         categ_api::AddCategReq req;
         req.set_categ_name("电影");
         req.set_categ_status(1);
         req.set_site_id(kSite);
         return categs_->AddCateg(Ctx(), req).TakeError();
       },
       "分类已存在"},
      {"update category",
       [&] {
         categ_api::UpdateCategReq req;
         // Renames the second category to the first one's name; the sub-category and type updates
         // below follow the same pattern with their second row.
         req.set_categ_id(series);
         req.set_categ_name("电影");
         req.set_categ_status(1);
         return categs_->UpdateCateg(Ctx(), req).TakeError();
       },
       "分类已存在"},
      {"add sub-category",
       [&] {
         categ_api::AddSubcategReq req;
         req.set_categ_id(movie);
         req.set_subcateg_name("动作");
         req.set_subcateg_status(1);
         return categs_->AddSubcateg(Ctx(), req).TakeError();
       },
       "子类已存在"},
      {"update sub-category",
       [&] {
         categ_api::UpdateSubcategReq req;
         req.set_subcateg_id(love);
         req.set_subcateg_name("动作");
         req.set_subcateg_status(1);
         return categs_->UpdateSubcateg(Ctx(), req).TakeError();
       },
       "子类已存在"},
      {"batch of categories",
       [&] {
         categ_api::BatchUpdateCategReq req;
         BatchCateg(req, series, "电影");
         return categs_->BatchUpdateCateg(Ctx(), req).TakeError();
       },
       "分类名称重复"},
      {"batch of sub-categories",
       [&] {
         categ_api::BatchUpdateCategReq req;
         // The parent keeps its own name 电影, so the clash can come only from the sub-category,
         // whose new name 动作 is held by its sibling.
         BatchSub(BatchCateg(req, movie, "电影"), love, "动作");
         return categs_->BatchUpdateCateg(Ctx(), req).TakeError();
       },
       "子类名称重复"},
      {"add type",
       [&] {
         type_api::AddTypeReq req;
         req.set_categ_id(movie);
         req.set_type_name("喜剧");
         req.set_type_status(1);
         req.set_site_id(kSite);
         return types_api_->AddType(Ctx(), req).TakeError();
       },
       "类型已存在"},
      {"update type",
       [&] {
         type_api::UpdateTypeReq req;
         req.set_type_id(drama);
         req.set_type_name("喜剧");
         req.set_type_status(1);
         return types_api_->UpdateType(Ctx(), req).TakeError();
       },
       "类型已存在"},
      {"batch of types",
       [&] {
         type_api::BatchUpdateTypeReq req;
         BatchType(req, drama, "喜剧");
         return types_api_->BatchUpdateType(Ctx(), req).TakeError();
       },
       "类型名称重复"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Error err = c.run();
    ASSERT_TRUE(err);
    EXPECT_EQ(err.code(), 400);
    EXPECT_EQ(err.reason(), "REQUEST_PARAMETER_ERROR");
    EXPECT_EQ(err.message(), c.message);
  }
  // The refused calls, batches included, must leave the names as they were seeded.
  EXPECT_EQ(NameOf("t_categ", series), "剧集");
  EXPECT_EQ(NameOf("t_categ", action), "动作");
  EXPECT_EQ(NameOf("t_categ", love), "爱情");
  EXPECT_EQ(NameOf("t_types", comedy), "喜剧");
  EXPECT_EQ(NameOf("t_types", drama), "悲剧");
}

TEST_P(VideoTaxonomyUsecaseTest, DelCategIsOneTransaction) {
  const int64_t movie = AddTop("电影");
  const int64_t action = AddSub(movie, "动作");
  const int64_t love = AddSub(movie, "爱情");
  const int64_t comedy = AddType(movie, "喜剧");
  const int64_t video = AddItem({.module = 1, .categ_id = movie});
  // The link is there so that the successful delete at the end can show that links go along with
  // their type.
  ASSERT_FALSE(types_->EditResType(Ctx(), {.module = 1, .res_id = video, .type_ids = {comedy}}));

  // The sub-categories go first inside the transaction; the category's guard then refuses and
  // takes them back.
  categ_api::DelCategReq req;
  // The category is listed ahead of its sub-categories, so the order of the deletes does not come
  // from the order of the ids.
  for (int64_t id : {movie, action, love}) req.add_categ_id(id);
  Error refused = categs_->DelCateg(Ctx(), req).TakeError();
  EXPECT_EQ(refused.message(), "删除失败，分类下存在影片时不允许删除");
  // Three live rows mean that the two sub-category deletes were rolled back; without the shared
  // transaction only the category would be left.
  EXPECT_EQ(LiveCount("t_categ"), 3);
  EXPECT_EQ(LiveCount("t_types"), 1);

  // Without the video: all three rows, the type and its link go; an unknown id is skipped.
  SoftDelete("t_video", video);
  // The request is reused, so it now holds the three real ids plus the unknown one. A soft-deleted
  // video no longer counts for the guard, and the same delete goes through.
  req.add_categ_id(4242);
  ASSERT_FALSE(categs_->DelCateg(Ctx(), req).TakeError());
  EXPECT_EQ(LiveCount("t_categ"), 0);
  EXPECT_EQ(LiveCount("t_types"), 0);
  EXPECT_EQ(LiveCount("t_type_relation"), 0);
}

TEST_P(VideoTaxonomyUsecaseTest, AFailedBatchChangesNothing) {
  const int64_t movie = AddTop("电影");
  const int64_t series = AddTop("剧集");
  const int64_t action = AddSub(movie, "动作");
  const int64_t love = AddSub(movie, "爱情");
  const int64_t comedy = AddType(movie, "喜剧");
  const int64_t drama = AddType(movie, "悲剧");
  const int64_t farce = AddType(movie, "闹剧");

  // A deleted sub-category and a renamed one, then two categories named alike.
  categ_api::BatchUpdateCategReq categs;
  // The category takes the name 同名 first, which is free at that moment. The clash arises when the
  // second category asks for it too, after the sub-category changes have been made.
  auto* m = BatchCateg(categs, movie, "同名");
  BatchSub(m, action, "武打");
  BatchSub(m, love, "", 1);
  BatchCateg(categs, series, "同名");
  Error err = categs_->BatchUpdateCateg(Ctx(), categs).TakeError();
  EXPECT_EQ(err.message(), "分类名称重复");
  // All three rows are back to their seeded state: the rename of the category, the rename of one
  // sub-category and the delete of the other are undone together.
  EXPECT_EQ(NameOf("t_categ", movie), "电影");
  EXPECT_EQ(NameOf("t_categ", action), "动作");
  EXPECT_EQ(NameOf("t_categ", love), "爱情");

  // A deleted type and a swap of two names: the swap clashes on its first step.
  type_api::BatchUpdateTypeReq types;
  BatchType(types, farce, "", 1);
  // The drama type still holds 悲剧 when the comedy type asks for it. Names are checked at each
  // write and not at the end of the batch, so a swap cannot be done in one request.
  BatchType(types, comedy, "悲剧");
  BatchType(types, drama, "喜剧");
  err = types_api_->BatchUpdateType(Ctx(), types).TakeError();
  EXPECT_EQ(err.message(), "类型名称重复");
  // The delete came first in the batch and had succeeded; finding the name live again shows that
  // it was undone.
  EXPECT_EQ(NameOf("t_types", farce), "闹剧");
  EXPECT_EQ(NameOf("t_types", comedy), "喜剧");

  // A name freed by a delete in the same batch can be taken.
  type_api::BatchUpdateTypeReq freed;
  // The delete has to stand ahead of the rename in the request. Uniqueness covers live rows, so
  // once this type is deleted its name 闹剧 is free for the next entry.
  BatchType(freed, farce, "", 1);
  BatchType(freed, comedy, "闹剧");
  ASSERT_FALSE(types_api_->BatchUpdateType(Ctx(), freed).TakeError());
  EXPECT_EQ(NameOf("t_types", comedy), "闹剧");
  EXPECT_EQ(NameOf("t_types", farce), "<none>");
}

// Without this instantiation the TEST_P bodies above would not run.
LR_ENGINE_SUITE(VideoTaxonomyUsecaseTest);

}  // namespace
}  // namespace lr::taxonomytest
