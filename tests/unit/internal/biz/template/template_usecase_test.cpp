// The page-template use case over the real store on every engine, with the platform's content
// check faked: the refusals and their order, publishing, the clearing of bindings in one
// transaction with the field writes, the delete's question to the platform, the lists' windows
// and the recycle bin.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "internal/biz/template_usecase.h"
#include "internal/data/sql_template_repo.h"
#include "internal/xerror/xerror.h"
#include "tests/unit/support/engine_fixture.h"

namespace lr {
namespace {

// The platform's answer, scripted; every question is recorded.
class FakeContentCheck final : public biz::ContentCheck {
 public:
  // Answers with whatever was scripted last, as often as it is asked. Going by the tests, true
  // means the content is in use and blocks the delete, despite how the method's name reads. The
  // method is const, so the mutex and the record it changes are mutable.
  Result<bool> CheckContentCanDelete(int64_t content_id, int32_t content_type) const override {
    std::lock_guard<std::mutex> lock(mu_);
    asked_.emplace_back(content_id, content_type);
    return answer_;
  }
  void Answer(Result<bool> answer) {
    std::lock_guard<std::mutex> lock(mu_);
    answer_ = std::move(answer);
  }
  // Returns a copy made under the lock, so the caller can look through it while further questions
  // are recorded.
  std::vector<std::pair<int64_t, int32_t>> Asked() const {
    std::lock_guard<std::mutex> lock(mu_);
    return asked_;
  }

 private:
  mutable std::mutex mu_;
  // The start value means "not in use", which lets tests that script nothing delete templates
  // freely.
  Result<bool> answer_ = false;                             // guarded by mu_
  mutable std::vector<std::pair<int64_t, int32_t>> asked_;  // guarded by mu_
};

// The real store, but the single-column writes fail.
class FailingClearRepo final : public repo::TemplateRepo {
 public:
  explicit FailingClearRepo(std::shared_ptr<const repo::TemplateRepo> inner)
      : inner_(std::move(inner)) {}
  Error CreateTemplate(const Ctx& c, const model::Template& r) const override {
    return inner_->CreateTemplate(c, r);
  }
  // Field writes go to the real store, so whatever they change ahead of a failed clearing has to
  // be undone by the transaction.
  Error UpdateTemplate(const Ctx& c, const model::Template& r) const override {
    return inner_->UpdateTemplate(c, r);
  }
  // Fails without calling the inner store. The plain error also shows whether the use case turns a
  // raw store failure into its own error.
  Error UpdateTemplateByMap(const Ctx&, int64_t,
                            const std::map<repo::TemplateColumn, int64_t>&) const override {
    return Error::Plain("disk I/O error");
  }
  Error DeleteTemplate(const Ctx& c, int64_t id) const override {
    return inner_->DeleteTemplate(c, id);
  }
  Result<model::Template> GetTemplate(const Ctx& c, const repo::GetTemplateCmd& q) const override {
    return inner_->GetTemplate(c, q);
  }
  Result<repo::TemplateList> ListTemplate(const Ctx& c,
                                          const repo::GetTemplateCmd& q) const override {
    return inner_->ListTemplate(c, q);
  }
  Error BatchRecoverTemplate(const Ctx& c, const std::vector<int64_t>& ids) const override {
    return inner_->BatchRecoverTemplate(c, ids);
  }
  Error DeleteRecycleTemplate(const Ctx& c, int64_t id) const override {
    return inner_->DeleteRecycleTemplate(c, id);
  }
  Error BatchRecycleDeleteTemplate(const Ctx& c, const std::vector<int64_t>& ids) const override {
    return inner_->BatchRecycleDeleteTemplate(c, ids);
  }

 private:
  // Shared ownership keeps the real store alive for as long as this wrapper.
  std::shared_ptr<const repo::TemplateRepo> inner_;
};

constexpr int64_t kAdminId = 1234567;

// Builds a caller whose identifier travels as text in the jti claim, so a test can also supply one
// that is not a number.
Ctx As(const std::string& id_claim) {
  Claims claims;
  claims.jti = id_claim;
  return Ctx().WithClaims(std::move(claims));
}

Ctx Operator() {
  return As(std::to_string(kAdminId));
}

void ExpectError(const Error& err, int code, const std::string& reason,
                 const std::string& message) {
  // Stops this helper alone when there is no error to inspect; the calling test carries on with
  // its next line.
  ASSERT_TRUE(err);
  EXPECT_EQ(err.code(), code);
  EXPECT_EQ(err.reason(), reason);
  EXPECT_EQ(err.message(), message);
}

class TemplateUseCaseTest : public lr::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // When the engine is skipped or its set-up failed, repo_ and usecase_ stay null, so nothing is
    // built on unfinished data.
    if (IsSkipped() || HasFatalFailure()) return;
    repo_ = data::NewTemplateRepo(data_);
    // The store and the use case share the same data_, and the test keeps its own pointer to
    // check_, so answers can be scripted after the use case is built.
    usecase_ = std::make_shared<biz::TemplateUseCase>(repo_, data_, check_);
  }

  // Creates through the use case, so its checks and defaults apply. cmd is taken by value because
  // the name and a missing style are filled in here; an empty style would be refused.
  int64_t Add(const std::string& name, repo::AddTemplateCmd cmd = {}) {
    cmd.name = name;
    if (cmd.style_name.empty()) cmd.style_name = "style1";
    auto id = usecase_->AddTemplate(Operator(), cmd);
    EXPECT_TRUE(id.ok()) << id.error().message();
    // 0 reports a failed creation, which the expectation above has already recorded.
    return id.ok() ? *id : 0;
  }

  int64_t Column(const std::string& column, int64_t id) {
    return Int("SELECT " + column + " FROM t_template WHERE f_id = ?", {db::Value(id)});
  }
  std::string TextColumn(const std::string& column, int64_t id) {
    return Text("SELECT " + column + " FROM t_template WHERE f_id = ?", {db::Value(id)});
  }
  // Rows in the recycle bin count as live here; purged ones do not.
  int64_t LiveRows() { return Int("SELECT COUNT(*) FROM t_template WHERE f_deleted_at = 0"); }

  std::shared_ptr<repo::TemplateRepo> repo_;
  // Made together with the fixture object, before SetUp runs, because the use case receives it
  // there.
  std::shared_ptr<FakeContentCheck> check_ = std::make_shared<FakeContentCheck>();
  std::shared_ptr<biz::TemplateUseCase> usecase_;
};

TEST_P(TemplateUseCaseTest, CreateStoresANewUnpublishedTemplate) {
  const int64_t id = Add("首页", {.type = 0,
                                  .video_site_id = 11,
                                  .article_site_id = 12,
                                  .picture_site_id = 13,
                                  .adv_lib_id = 14,
                                  .data = R"({\"pages\":[]})"});
  // The caller supplies no identifier; the one handed out must have at least ten digits.
  EXPECT_GE(id, 1000000000);
  auto row = repo_->GetTemplate(Ctx(), {.id = id});
  ASSERT_TRUE(row.ok());
  EXPECT_EQ(row->name, "首页");
  EXPECT_EQ(row->style, "style1");
  EXPECT_EQ(row->type, 1);  // 0 is stored as mobile
  EXPECT_EQ(row->publish_status, 1);
  EXPECT_EQ(row->status, 1);
  EXPECT_EQ(row->publish_time, 0);
  EXPECT_EQ(row->create_admin_id, kAdminId);
  EXPECT_EQ(row->video_site_id, 11);
  EXPECT_EQ(row->article_site_id, 12);
  EXPECT_EQ(row->picture_site_id, 13);
  EXPECT_EQ(row->adv_lib_id, 14);
  EXPECT_EQ(row->data, R"({\"pages\":[]})");
  // A second template with type 2 keeps it, so the 1 above comes from replacing 0 and not from a
  // fixed value.
  EXPECT_EQ(Column("f_type", Add("pc", {.type = 2})), 2);
}

TEST_P(TemplateUseCaseTest, CreateRefusesInOrderAndWritesNothing) {
  Add("taken");
  const int64_t binned = Add("binned");
  ASSERT_FALSE(usecase_->DeleteTemplate(Ctx(), binned));
  // This is 2, with the template in the recycle bin counted. It is the number each refusal below
  // must leave behind.
  const int64_t rows = LiveRows();

  struct Case {
    const char* label;
    Ctx ctx;
    repo::AddTemplateCmd cmd;
    int code;
    const char* reason;
    std::string message;
  };
  const std::string not_login = std::string(xerror::UserNotLogin.message);
  // Commands with two faults show the order of the checks: "taken" without a style is refused for
  // its name, and "free" without style or caller for its style. The allowed case has to stay last,
  // because it inserts a third row and a later refusal would no longer match the count of 2.
  const std::vector<Case> cases = {
      {"name in use",
       Operator(),
       {.name = "taken", .style_name = "s"},
       400,
       "REQUEST_PARAMETER_ERROR",
       "模板名称已存在"},
      {"name in the recycle bin",
       Operator(),
       {.name = "binned", .style_name = "s"},
       400,
       "REQUEST_PARAMETER_ERROR",
       "模板名称已存在"},
      {"the name is tested before the style",
       Operator(),
       {.name = "taken"},
       400,
       "REQUEST_PARAMETER_ERROR",
       "模板名称已存在"},
      {"no style",
       Operator(),
       {.name = "free"},
       400,
       "REQUEST_PARAMETER_ERROR",
       "模板样式不能为空"},
      {"no caller", Ctx(), {.name = "free", .style_name = "s"}, 401, "USER_NOT_LOGIN", not_login},
      {"caller id not a number",
       As("admin"),
       {.name = "free", .style_name = "s"},
       401,
       "USER_NOT_LOGIN",
       not_login},
      {"the style is tested before the caller",
       Ctx(),
       {.name = "free"},
       400,
       "REQUEST_PARAMETER_ERROR",
       "模板样式不能为空"},
      {"only an exact name clashes: no refusal",
       Operator(),
       {.name = "take", .style_name = "s"},
       0,
       "",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto id = usecase_->AddTemplate(c.ctx, c.cmd);
    if (c.code == 0) {
      EXPECT_TRUE(id.ok()) << id.error().message();
      // A successful creation adds a row, so the count below does not apply to it.
      continue;
    }
    ASSERT_FALSE(id.ok());
    ExpectError(id.error(), c.code, c.reason, c.message);
    EXPECT_EQ(LiveRows(), rows);
  }
}

TEST_P(TemplateUseCaseTest, APurgedNameIsFreeAgain) {
  const int64_t first = Add("首页");
  ASSERT_FALSE(usecase_->DeleteTemplate(Ctx(), first));
  // A template in the recycle bin still holds its name; the purge on the next line is what gives
  // it up.
  EXPECT_FALSE(usecase_->AddTemplate(Operator(), {.name = "首页", .style_name = "s"}).ok());
  ASSERT_FALSE(usecase_->DeleteRecycleTemplate(Ctx(), first));
  EXPECT_TRUE(usecase_->AddTemplate(Operator(), {.name = "首页", .style_name = "s"}).ok());
}

TEST_P(TemplateUseCaseTest, UpdateRefusals) {
  const int64_t id = Add("a");
  Add("other");
  const int64_t binned = Add("binned");
  ASSERT_FALSE(usecase_->DeleteTemplate(Ctx(), binned));
  const int64_t purged = Add("purged");
  ASSERT_FALSE(usecase_->DeleteRecycleTemplate(Ctx(), purged));
  const int64_t published = Add("published");
  // Publishing is an ordinary update with publish status 2, and from here on this row refuses
  // further updates.
  ASSERT_FALSE(usecase_->UpdateTemplate(Ctx(), {.id = published, .publish_status = 2}));

  struct Case {
    const char* label;
    repo::UpdateTemplateCmd cmd;
    int code;  // 0: allowed
    std::string message;
  };
  // Published is a one-way state for this method: even a command that asks for publish status 1 is
  // refused. The published row given the name "other" breaks two rules, and the message shows that
  // its state is tested first. Sending a template's own name back must not count as a clash with
  // itself.
  const std::vector<Case> cases = {
      {"missing", {.id = 987654321, .name = "x"}, 404, "模板不存在"},
      {"purged", {.id = purged, .name = "x"}, 404, "模板不存在"},
      {"published", {.id = published, .data = "new"}, 400, "模板已发布，不能修改"},
      {"unpublishing a published one",
       {.id = published, .publish_status = 1},
       400,
       "模板已发布，不能修改"},
      {"published, checked before the name",
       {.id = published, .name = "other"},
       400,
       "模板已发布，不能修改"},
      {"name in use", {.id = id, .name = "other"}, 400, "模板名称已存在"},
      {"name in the recycle bin", {.id = id, .name = "binned"}, 400, "模板名称已存在"},
      {"its own name", {.id = id, .name = "a"}, 0, ""},
      {"a template in the recycle bin can be edited", {.id = binned, .data = "d"}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Error err = usecase_->UpdateTemplate(Ctx(), c.cmd);
    if (c.code == 0) {
      EXPECT_FALSE(err) << err.message();
      continue;
    }
    ExpectError(err, c.code, c.code == 404 ? "RESOURCE_NOT_FOUND" : "REQUEST_PARAMETER_ERROR",
                c.message);
  }
  // The refused commands left no trace: the name is still "a", and the published row still has the
  // empty design it was created with.
  EXPECT_EQ(TextColumn("f_name", id), "a");
  EXPECT_EQ(TextColumn("f_data", published), "");
  EXPECT_EQ(Column("f_publish_status", published), 2);
}

TEST_P(TemplateUseCaseTest, PublishingStampsTheTimeAndFreezesTheTemplate) {
  const int64_t id = Add("a", {.data = "v1"});
  // Taken before publishing, in whole seconds. The bounds further down include equality because
  // the whole test can run within one second.
  const int64_t before = static_cast<int64_t>(std::time(nullptr));
  ASSERT_FALSE(usecase_->UpdateTemplate(Ctx(), {.id = id, .data = "v2"}));
  // An update that does not publish leaves the publishing time at 0.
  EXPECT_EQ(Column("f_publish_time", id), 0);
  EXPECT_EQ(Column("f_publish_status", id), 1);

  // The state is judged as it was before the call, so a design sent along with the publishing is
  // still saved: v3 goes in, and v4 is refused afterwards.
  ASSERT_FALSE(usecase_->UpdateTemplate(Ctx(), {.id = id, .publish_status = 2, .data = "v3"}));
  EXPECT_EQ(Column("f_publish_status", id), 2);
  EXPECT_GE(Column("f_publish_time", id), before);
  EXPECT_LE(Column("f_publish_time", id), static_cast<int64_t>(std::time(nullptr)));

  ExpectError(usecase_->UpdateTemplate(Ctx(), {.id = id, .data = "v4"}), 400,
              "REQUEST_PARAMETER_ERROR", "模板已发布，不能修改");
  EXPECT_EQ(TextColumn("f_data", id), "v3");
}

TEST_P(TemplateUseCaseTest, ZeroClearsABindingAndEmptyKeepsTheLayout) {
  const int64_t id = Add("a", {.type = 2,
                               .video_site_id = 11,
                               .article_site_id = 12,
                               .picture_site_id = 0,
                               .adv_lib_id = 14,
                               .data = "layout"});
  // The editor's save: the article site kept, the library and video site dropped, a picture
  // site added, no design, no name.
  ASSERT_FALSE(usecase_->UpdateTemplate(
      Ctx(), {.id = id, .article_site_id = 12, .picture_site_id = 33, .adv_lib_id = 0}));
  // The command did not mention the video site, so it carried 0, and 0 clears the stored 11.
  // Whoever calls this must send back the bindings to keep, as the command does with article site
  // 12.
  EXPECT_EQ(Column("f_video_site_id", id), 0);
  EXPECT_EQ(Column("f_article_site_id", id), 12);
  EXPECT_EQ(Column("f_picture_site_id", id), 33);
  EXPECT_EQ(Column("f_adv_lib_id", id), 0);
  // Strings follow the opposite rule to the bindings: an empty one means "leave as it is", so the
  // layout, the name and the style survive.
  EXPECT_EQ(TextColumn("f_data", id), "layout");
  EXPECT_EQ(TextColumn("f_name", id), "a");
  EXPECT_EQ(TextColumn("f_style", id), "style1");
  EXPECT_EQ(Column("f_type", id), 2);
}

TEST_P(TemplateUseCaseTest, AFailedClearingLeavesTheTemplateAsItWas) {
  const int64_t id = Add("a", {.adv_lib_id = 14, .data = "layout"});
  const int64_t updated = Column("f_updated_at", id);
  // Wraps the same store, so its writes land in the database the assertions read.
  auto failing = std::make_shared<FailingClearRepo>(repo_);
  biz::TemplateUseCase usecase(failing, data_, check_);

  // The command leaves adv_lib_id at 0 while the row holds 14, so a clearing is due and fails. The
  // name and the design sent with it must not be kept either.
  ExpectError(usecase.UpdateTemplate(Ctx(), {.id = id, .name = "renamed", .data = "new"}), 500,
              "DB_OPERATION_ERROR", "数据库操作错误");
  EXPECT_EQ(TextColumn("f_name", id), "a");
  EXPECT_EQ(TextColumn("f_data", id), "layout");
  EXPECT_EQ(Column("f_adv_lib_id", id), 14);
  EXPECT_EQ(Column("f_updated_at", id), updated);

  // Publishing is undone with the rest.
  ExpectError(usecase.UpdateTemplate(Ctx(), {.id = id, .publish_status = 2}), 500,
              "DB_OPERATION_ERROR", "数据库操作错误");
  // Had the publishing survived the failure, the template would be frozen with a half-applied
  // change.
  EXPECT_EQ(Column("f_publish_status", id), 1);
  EXPECT_EQ(Column("f_publish_time", id), 0);

  // Nothing to clear: the field write alone goes through.
  EXPECT_FALSE(usecase.UpdateTemplate(Ctx(), {.id = id, .adv_lib_id = 14, .data = "new"}));
  EXPECT_EQ(TextColumn("f_data", id), "new");
}

TEST_P(TemplateUseCaseTest, DeleteAsksThePlatformFirst) {
  const int64_t id = Add("a");
  const Error check_failed = xerror::SystemErr.ErrWithMsg("删除失败，请求站长服务失败");
  struct Case {
    const char* label;
    Result<bool> answer;
    int code;  // 0: moved into the recycle bin
    std::string message;
  };
  // The allowed case stands last because it moves the template; the refusals before it expect
  // status 1, still in use.
  const std::vector<Case> cases = {
      {"in use", true, 500, "此模板已经应用在运行中的App，不能删除"},
      {"the check fails: its failure unchanged", check_failed, 500, "删除失败，请求站长服务失败"},
      {"link down", xerror::SystemErr.Error(), 500, "系统内部错误"},
      {"not in use", false, 0, ""},
  };
  size_t asked = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    check_->Answer(c.answer);
    Error err = usecase_->DeleteTemplate(Ctx(), id);
    // One question per delete, no more and no fewer. The macro evaluates its arguments once, so
    // the counter rises by one per round.
    ASSERT_EQ(check_->Asked().size(), ++asked);
    EXPECT_EQ(check_->Asked().back(), std::make_pair(id, biz::kContentTypeTemplate));
    if (c.code == 0) {
      EXPECT_FALSE(err) << err.message();
      EXPECT_EQ(Column("f_status", id), 2);
    } else {
      // A refusal because the template is in use carries the same code and reason as a failed
      // check; the message is what tells them apart.
      ExpectError(err, c.code, "SYSTEM_ERROR", c.message);
      EXPECT_EQ(Column("f_status", id), 1);
    }
  }
}

TEST_P(TemplateUseCaseTest, APublishedTemplateStaysPublishedInTheRecycleBin) {
  const int64_t id = Add("a");
  ASSERT_FALSE(usecase_->UpdateTemplate(Ctx(), {.id = id, .publish_status = 2}));
  ASSERT_FALSE(usecase_->DeleteTemplate(Ctx(), id));
  EXPECT_EQ(Column("f_status", id), 2);
  // Status and publish status are separate columns, and the delete changes just the first.
  EXPECT_EQ(Column("f_publish_status", id), 2);
  // An identifier without a template: success once the platform agreed.
  EXPECT_FALSE(usecase_->DeleteTemplate(Ctx(), 987654321));
}

TEST_P(TemplateUseCaseTest, RestoresAndPurgesAskNobody) {
  const int64_t a = Add("a");
  const int64_t b = Add("b");
  const int64_t c = Add("c");
  ASSERT_FALSE(usecase_->DeleteTemplate(Ctx(), a));
  ASSERT_FALSE(usecase_->DeleteTemplate(Ctx(), b));
  // Two deletes have asked so far. Comparing with this number at the end shows that no restore or
  // purge added a question.
  const size_t asked = check_->Asked().size();

  ASSERT_FALSE(usecase_->RecoverTemplate(Ctx(), a));
  EXPECT_EQ(Column("f_status", a), 1);
  ASSERT_FALSE(usecase_->BatchRecoverTemplate(Ctx(), {b}));
  EXPECT_EQ(Column("f_status", b), 1);
  // c is in use; purging it needs no consent.
  ASSERT_FALSE(usecase_->DeleteRecycleTemplate(Ctx(), c));
  // Both were restored just above, so the batch purge takes templates in use as well.
  ASSERT_FALSE(usecase_->BatchDeleteTemplate(Ctx(), {a, b}));
  EXPECT_EQ(LiveRows(), 0);
  // An identifier of 0 matches nothing and counts as success, for the restore as for the purge.
  EXPECT_FALSE(usecase_->RecoverTemplate(Ctx(), 0));
  EXPECT_FALSE(usecase_->DeleteRecycleTemplate(Ctx(), 0));
  EXPECT_EQ(check_->Asked().size(), asked);
}

TEST_P(TemplateUseCaseTest, ReadsFindLiveTemplatesOnly) {
  const int64_t first = Add("first");
  const int64_t binned = Add("binned");
  ASSERT_FALSE(usecase_->DeleteTemplate(Ctx(), binned));
  const int64_t purged = Add("purged");
  ASSERT_FALSE(usecase_->DeleteRecycleTemplate(Ctx(), purged));

  // Identifier 0 sets no condition, so the read falls back to the smallest identifier among the
  // unpurged rows, here the template created first.
  auto got = usecase_->GetTemplate(Ctx(), 0);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got->id, first);
  got = usecase_->GetTemplate(Ctx(), binned);
  ASSERT_TRUE(got.ok());
  // A template in the recycle bin is still readable by its identifier; its status of 2 tells the
  // caller where it is.
  EXPECT_EQ(got->status, 2);
  // The braces give the literal the same type as purged, which the list needs in order to have one
  // element type.
  for (int64_t missing : {purged, int64_t{987654321}}) {
    got = usecase_->GetTemplate(Ctx(), missing);
    ASSERT_FALSE(got.ok());
    ExpectError(got.error(), 404, "RESOURCE_NOT_FOUND", "模板不存在");
  }
}

TEST_P(TemplateUseCaseTest, ListsSplitUseAndRecycleBinAndWidenADay) {
  constexpr int64_t kDay = 1700006400;  // a day's start, UTC
  const int64_t at_start = Add("at start");
  const int64_t next_start = Add("next day's start");
  const int64_t after = Add("after");
  const int64_t binned = Add("binned at start");
  ASSERT_FALSE(usecase_->DeleteTemplate(Ctx(), binned));
  // The times sit on the edges of the widened window: its first second, its last included second
  // at kDay + 86400, and one second beyond. The recycle bin row shares the first of them, so a
  // missing status filter would show it.
  const std::vector<std::pair<int64_t, int64_t>> times = {
      {at_start, kDay}, {next_start, kDay + 86400}, {after, kDay + 86401}, {binned, kDay}};
  for (const auto& [id, t] : times) {
    Exec("UPDATE t_template SET f_updated_at = ? WHERE f_id = ?", {db::Value(t), db::Value(id)});
  }

  struct Case {
    const char* label;
    repo::ListTemplateCmd cmd;
    std::vector<int64_t> want;
  };
  // Equal bounds are stretched by a day: kDay to kDay becomes kDay to kDay + 86400 with both ends
  // included, so next_start is in and after, one second later, is out. With an end of kDay + 1 the
  // bounds differ and nothing is stretched. The name "start" also occurs in the binned template,
  // which must stay out of this list.
  const std::vector<Case> cases = {
      {"one day, both ends", {.start_time = kDay, .end_time = kDay}, {next_start, at_start}},
      {"a window as given", {.start_time = kDay, .end_time = kDay + 1}, {at_start}},
      {"open", {}, {after, next_start, at_start}},
      {"name", {.name = "start"}, {next_start, at_start}},
      {"page", {.offset = 1, .limit = 1}, {next_start}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto list = usecase_->ListTemplate(Ctx(), c.cmd);
    ASSERT_TRUE(list.ok()) << list.error().message();
    std::vector<int64_t> ids;
    for (const auto& t : list->templates) ids.push_back(t.id);
    EXPECT_EQ(ids, c.want);
  }
  auto bin = usecase_->GetGetRecycleTemplate(Ctx(), {.name = "binned"});
  ASSERT_TRUE(bin.ok());
  ASSERT_EQ(bin->templates.size(), 1u);
  EXPECT_EQ(bin->templates[0].id, binned);
  EXPECT_EQ(bin->total, 1);
  // "after" exists but is in use, so the recycle bin's list must not count it.
  bin = usecase_->GetGetRecycleTemplate(Ctx(), {.name = "after"});
  ASSERT_TRUE(bin.ok());
  EXPECT_EQ(bin->total, 0);
}

TEST_P(TemplateUseCaseTest, StoreFailuresAnswerDbOperationError) {
  // Created before the table goes, so the identifier is a real one and the failures below come
  // from the database.
  const int64_t id = Add("a");
  Exec("DROP TABLE t_template");
  // The calls are wrapped in functions so that they run inside the loop, one at a time under their
  // own label. The delete reaches the store because the fake check answers "not in use" by
  // default.
  const std::vector<std::pair<const char*, std::function<Error()>>> cases = {
      // The failed name lookup counts as no clash; the insert then fails.
      {"create",
       [&] { return usecase_->AddTemplate(Operator(), {.name = "b", .style_name = "s"}).error(); }},
      {"list", [&] { return usecase_->ListTemplate(Ctx(), {}).error(); }},
      {"recycle list", [&] { return usecase_->GetGetRecycleTemplate(Ctx(), {}).error(); }},
      {"delete", [&] { return usecase_->DeleteTemplate(Ctx(), id); }},
      {"recover", [&] { return usecase_->RecoverTemplate(Ctx(), id); }},
      {"batch recover", [&] { return usecase_->BatchRecoverTemplate(Ctx(), {id}); }},
      {"purge", [&] { return usecase_->DeleteRecycleTemplate(Ctx(), id); }},
      {"batch purge", [&] { return usecase_->BatchDeleteTemplate(Ctx(), {id}); }},
  };
  for (const auto& [label, run] : cases) {
    SCOPED_TRACE(label);
    // Whatever the store reported, callers get this one code, reason and message, without database
    // details.
    ExpectError(run(), 500, "DB_OPERATION_ERROR", "数据库操作错误");
  }
  // A failed read by identifier is "not found".
  ExpectError(usecase_->UpdateTemplate(Ctx(), {.id = id}), 404, "RESOURCE_NOT_FOUND", "模板不存在");
  // A lookup by identifier does not separate a broken database from a missing template, so a 404
  // here is no proof that the row is gone.
  ExpectError(usecase_->GetTemplate(Ctx(), id).error(), 404, "RESOURCE_NOT_FOUND", "模板不存在");
}

// Supplies the engines for this fixture's parameterised tests; a new TEST_P on the same fixture is
// covered by this line too.
LR_ENGINE_SUITE(TemplateUseCaseTest);

}  // namespace
}  // namespace lr
