// The site use case over the real repositories on every engine: the add's transaction (the
// creator, the limit of 100, the name clash, the default option lists, all or nothing), the
// list's counts, and the delete that asks the platform first.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "internal/biz/site_usecase.h"
#include "internal/data/sql_admin_repo.h"
#include "internal/data/sql_option_repo.h"
#include "internal/data/sql_site_repo.h"
#include "internal/data/sql_video_repo.h"
#include "internal/repo/not_found.h"
#include "internal/xerror/xerror.h"
#include "tests/unit/internal/biz/catalogue/catalogue_fixture.h"

namespace lr::cataloguetest {
namespace {

// Drives the site use case with SQL repositories for sites, videos, options and admins, while the
// picture, article and task counts and the platform's check are scripted. The fixture keeps the
// scripted objects, so a test sets their answers between calls and reads back what they were
// asked. Make wires everything together and can be called again with one failing dependency over
// the same database. Outcomes are checked both by the returned error and by direct SQL, which
// shows what a refused call left behind. The helper here puts an account id into the claims, from
// which an add finds its creator.
Ctx WithTokenId(const std::string& jti) {
  Claims claims;
  claims.jti = jti;
  return Ctx().WithClaims(claims);
}

// The other counts of the list, each a fixed answer or a failure.
class ScriptedCounts final : public repo::CollectTaskCounter {
 public:
  // Neither this nor the article count overrides anything: the adapters built in Make call them.
  // Only the task count belongs to the interface.
  Result<int64_t> GetPictureCount(const repo::ContentCountCmd& cmd) const {
    seen_status = cmd.status;
    return Answer(pictures);
  }
  Result<int64_t> GetArticleCount(const repo::ContentCountCmd&) const { return Answer(articles); }
  Result<int64_t> GetCollectTaskCount(const Ctx&, int64_t) const override { return Answer(tasks); }

  int64_t pictures = 0, articles = 0, tasks = 0;  // -1: a failure
  // Mutable because the counting methods are const; it lets a test see which status the list asked
  // for.
  mutable int32_t seen_status = 0;

 private:
  static Result<int64_t> Answer(int64_t n) {
    // Zero is a valid count and the default, so only a negative number can stand for a failure.
    if (n < 0) return Error::Plain("count failed");
    return n;
  }
};

// One module's count, answered by the script.
template <class Rows>
class CountFrom final : public repo::ContentCounter<Rows> {
 public:
  using Answer = std::function<Result<int64_t>(const repo::ContentCountCmd&)>;
  // Rows only picks the interface to implement. The result comes from the function, so one class
  // serves for pictures and articles alike.
  explicit CountFrom(Answer answer) : answer_(std::move(answer)) {}
  Result<int64_t> GetCount(const Ctx&, const repo::ContentCountCmd& cmd) const override {
    return answer_(cmd);
  }

 private:
  const Answer answer_;
};

// The platform's answer to a delete.
class ScriptedCheck final : public biz::ContentCheck {
 public:
  Result<bool> CheckContentCanDelete(int64_t id, int32_t type) const override {
    // The question is recorded before the answer is chosen, so a test can check it after a failed
    // call too. A failure takes precedence over in_use.
    asked_id = id;
    asked_type = type;
    if (fail) return xerror::SystemErr.ErrWithMsg("删除失败，请求站长服务失败");
    return in_use;
  }
  bool in_use = false;
  bool fail = false;
  mutable int64_t asked_id = 0;
  mutable int32_t asked_type = 0;
};

// The real option repository, or a failure of one of its writes.
class FailingLang final : public repo::OptionRepo {
 public:
  // Only EditLang fails. EditYear still reaches the real repository, so any row it writes has to
  // disappear through the rollback.
  explicit FailingLang(std::shared_ptr<repo::OptionRepo> real) : real_(std::move(real)) {}
  Result<std::string> GetYear(const Ctx& c, int64_t s) const override {
    return real_->GetYear(c, s);
  }
  Error EditYear(const Ctx& c, int64_t s, const std::string& v) const override {
    return real_->EditYear(c, s, v);
  }
  Result<std::string> GetLang(const Ctx& c, int64_t s) const override {
    return real_->GetLang(c, s);
  }
  Error EditLang(const Ctx&, int64_t, const std::string&) const override {
    return Error::Plain("lang write failed");
  }

 private:
  std::shared_ptr<repo::OptionRepo> real_;
};

class SiteUsecaseTest : public CatalogueFixture {
 protected:
  void SetUp() override {
    CatalogueFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Kept apart from the use case so that tests can read the stored lists through it, or wrap it
    // in a failing one.
    options_ = data::NewOptionRepo(data_);
    use_ = Make(options_);
  }

  std::shared_ptr<biz::SiteUseCase> Make(std::shared_ptr<const repo::OptionRepo> options) {
    // Each call builds new repositories but shares data_, counts_ and check_. A change to the
    // scripted answers therefore also reaches use cases made earlier.
    biz::SiteUseCaseDeps deps;
    deps.site_repo = data::NewSiteRepo(data_);
    deps.video_repo = data::NewVideoRepo(data_);
    deps.option_repo = std::move(options);
    // The lambda holds its own shared pointer, so the script lives at least as long as the use
    // case that calls it.
    deps.picture_repo = std::make_shared<CountFrom<repo::PictureRows>>(
        [counts = counts_](const repo::ContentCountCmd& c) { return counts->GetPictureCount(c); });
    deps.article_repo = std::make_shared<CountFrom<repo::ArticleRows>>(
        [counts = counts_](const repo::ContentCountCmd& c) { return counts->GetArticleCount(c); });
    deps.admin_repo = data::NewAdminRepo(data_);
    deps.collect_repo = counts_;
    deps.content_check = check_;
    deps.data = data_;
    return std::make_shared<biz::SiteUseCase>(std::move(deps));
  }

  static model::Site AddReq(const std::string& name, int32_t status = 1) {
    // The creator's id and name stay unset, since filling them is the use case's task.
    model::Site req;
    req.site_name = name;
    req.type = 2;
    req.status = status;
    req.icon = "i.png";
    req.icon_type = 1;
    req.introduction = "简介";
    return req;
  }
  // Hides the fixture's Add for model rows, which is why tests that insert rows directly call
  // CatalogueFixture::Add by its full name.
  Error Add(const std::string& name, int32_t status = 1, const Ctx& ctx = Ctx()) {
    return use_->AddSite(ctx, AddReq(name, status));
  }
  int64_t SiteId(const std::string& name) {
    // The tests read a result of 0 as no live site with this name.
    return Int("SELECT f_id FROM t_site WHERE f_site_name = ? AND f_deleted_at = 0",
               {db::Value(name)});
  }
  // Each added site brings two rows, its languages and its years, so 100 sites make 200.
  int64_t OptionRows() { return Int("SELECT COUNT(*) FROM t_video_option"); }
  int64_t AdminId(const std::string& name) {
    return Int("SELECT f_id FROM t_admin WHERE f_username = ?", {db::Value(name)});
  }

  std::shared_ptr<ScriptedCounts> counts_ = std::make_shared<ScriptedCounts>();
  std::shared_ptr<ScriptedCheck> check_ = std::make_shared<ScriptedCheck>();
  std::shared_ptr<repo::OptionRepo> options_;
  std::shared_ptr<biz::SiteUseCase> use_;
};

TEST_P(SiteUsecaseTest, ANewSiteTakesTheDefaultListsAndItsCreator) {
  model::Admin editor;
  // One above the admin account's id, so the fallback to the lowest id yields "admin" and only a
  // token that was really read yields "editor".
  editor.id = AdminId("admin") + 1;
  editor.username = "editor";
  editor.password = "x";
  editor.role = "admin";
  CatalogueFixture::Add(editor);

  struct Case {
    const char* what;
    Ctx ctx;
    std::string creator;
  } cases[] = {
      {"the token's account", WithTokenId(std::to_string(editor.id)), "editor"},
      {"a claim that is no number: the lowest id", WithTokenId("x1"), "admin"},
      {"no claims: the lowest id", Ctx(), "admin"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "站" + std::to_string(++n);
    ASSERT_FALSE(Add(name, 1, c.ctx));
    const int64_t id = SiteId(name);
    EXPECT_EQ(Text("SELECT f_created_user_name FROM t_site WHERE f_id = ?", {db::Value(id)}),
              c.creator);
    auto lang = options_->GetLang(Ctx(), id);
    auto year = options_->GetYear(Ctx(), id);
    ASSERT_TRUE(lang.ok() && year.ok());
    EXPECT_EQ(*lang, "中文,粤语,英文,韩文,日文,意大利,其它");
    std::string years;
    // Builds "2022,2021,...,1980", newest first; the comma goes before each year except the first.
    for (int y = 2022; y >= 1980; --y) years += (years.empty() ? "" : ",") + std::to_string(y);
    EXPECT_EQ(*year, years);
  }
  auto detail = use_->SiteDetail(Ctx(), SiteId("站1"));
  ASSERT_TRUE(detail.ok());
  EXPECT_EQ(detail->site_name, "站1");
  EXPECT_EQ(detail->type, 2);
  EXPECT_EQ(detail->icon, "i.png");
  EXPECT_EQ(detail->introduction, "简介");

  // Without any account, nobody is signed in.
  Exec("DELETE FROM t_admin");
  Error e = Add("无人");
  EXPECT_EQ(e.reason(), "USER_NOT_LOGIN");
  EXPECT_EQ(SiteId("无人"), 0);
}

TEST_P(SiteUsecaseTest, AtMostAHundredLiveSites) {
  // The hundredth add stands apart below to mark the boundary: 100 still fits, 101 does not.
  for (int i = 1; i <= 99; ++i) ASSERT_FALSE(Add("s" + std::to_string(i))) << i;
  ASSERT_FALSE(Add("s100"));
  EXPECT_EQ(Int("SELECT MAX(f_order) FROM t_site"), 100);
  Error full = Add("s101");
  ASSERT_TRUE(full);
  EXPECT_EQ(full.code(), 400);
  EXPECT_EQ(full.reason(), "SITE_COUNT_LIMITED");
  EXPECT_EQ(full.message(), "保存失败，站点数量已达到100个上限");
  // 100 sites with two lists each; the refused add left no list of its own.
  EXPECT_EQ(OptionRows(), 200);
  // One gone, one more fits.
  Exec("UPDATE t_site SET f_deleted_at = 5 WHERE f_site_name = 's7'");
  EXPECT_FALSE(Add("s101"));
}

// Adds that run together take turns: they neither pass the limit nor share a position.
TEST_P(SiteUsecaseTest, ConcurrentAddsKeepTheLimitAndDistinctPositions) {
  // Leaves room for four of the six adders, so exactly two must be refused however the threads
  // interleave.
  for (int i = 1; i <= 96; ++i) ASSERT_FALSE(Add("s" + std::to_string(i))) << i;
  constexpr int kAdders = 6;
  // Sized before the threads start: each one writes only its own element, and the results are read
  // after the joins, so no lock is needed.
  std::vector<Error> results(kAdders);
  std::vector<std::thread> adders;
  for (int i = 0; i < kAdders; ++i) {
    // The index is captured by value, since the loop changes it while earlier threads may still be
    // running.
    adders.emplace_back([&, i] { results[static_cast<size_t>(i)] = Add("c" + std::to_string(i)); });
  }
  for (auto& t : adders) t.join();
  int added = 0;
  for (const Error& e : results) {
    if (!e) {
      ++added;
    } else {
      EXPECT_EQ(e.reason(), "SITE_COUNT_LIMITED") << e.message();
    }
  }
  EXPECT_EQ(added, 4);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_site"), 100);
  // If two adds had read the same highest position, two rows would share a number and this count
  // would fall below 100.
  EXPECT_EQ(Int("SELECT COUNT(DISTINCT f_order) FROM t_site"), 100);
  EXPECT_EQ(Int("SELECT MAX(f_order) FROM t_site"), 100);
}

TEST_P(SiteUsecaseTest, ARefusedAddLeavesNothingBehind) {
  ASSERT_FALSE(Add("站点"));
  const int64_t rows = OptionRows();
  Error clash = Add("站点");
  EXPECT_EQ(clash.reason(), "REQUEST_PARAMETER_ERROR");
  EXPECT_EQ(clash.message(), "站点名已存在");
  EXPECT_EQ(OptionRows(), rows);

  // A failed list write undoes the site as well.
  auto broken = Make(std::make_shared<FailingLang>(options_));
  // The plain error from the language write comes back as a database error, while the name clash
  // above has a reason and text of its own.
  Error res = broken->AddSite(Ctx(), AddReq("半途"));
  ASSERT_TRUE(res);
  EXPECT_EQ(res.reason(), "DB_OPERATION_ERROR");
  EXPECT_EQ(SiteId("半途"), 0);
  EXPECT_EQ(OptionRows(), rows);
  // Counts soft-deleted rows as well, so the half-made site was rolled back and not merely marked
  // as deleted.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_site"), 1);
}

TEST_P(SiteUsecaseTest, TheListCountsEnabledContent) {
  ASSERT_FALSE(Add("甲"));
  ASSERT_FALSE(Add("乙", 2));
  const int64_t a = SiteId("甲");
  // Two enabled videos and one disabled, so the list must show 2 for this site.
  for (auto [id, status] : {std::pair<int64_t, int32_t>{1, 1}, {2, 1}, {3, 2}}) {
    model::Video v;
    v.id = id;
    v.name = "v";
    v.site_id = a;
    v.status = status;
    CatalogueFixture::Add(v);
  }
  // The script ignores the site asked about; only the video counts come from the database and
  // differ between the two sites.
  counts_->pictures = 4;
  counts_->articles = 5;
  counts_->tasks = 6;
  auto list = use_->ListSite(Ctx(), {});
  ASSERT_TRUE(list.ok()) << list.error().message();
  ASSERT_EQ(list->sites.size(), 2u);
  EXPECT_EQ(list->total, 2);
  const biz::CountedSite& first = list->sites[0];
  // The disabled site is listed too, and comes first because the highest position leads.
  EXPECT_EQ(first.site.site_name, "乙");
  EXPECT_EQ(first.site.order, 2);
  EXPECT_EQ(first.videos, 0);
  const biz::CountedSite& second = list->sites[1];
  EXPECT_EQ(second.site.id, a);
  EXPECT_EQ(second.videos, 2);
  EXPECT_EQ(second.pictures, 4);
  EXPECT_EQ(second.articles, 5);
  EXPECT_EQ(second.tasks, 6);
  EXPECT_EQ(second.site.created_user_name, "admin");
  EXPECT_EQ(second.site.status, 1);
  EXPECT_EQ(second.site.type, 2);
  EXPECT_EQ(second.site.icon_type, 1);
  EXPECT_GT(second.site.created_at, 0);
  EXPECT_EQ(counts_->seen_status, 1);

  // One failing count fails the whole list.
  counts_->tasks = -1;
  auto failed = use_->ListSite(Ctx(), {});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message(), "count failed");
}

TEST_P(SiteUsecaseTest, TheDeleteAsksThePlatformFirst) {
  // Disabled and without content, so the repository itself would allow the delete and a refusal
  // can only come from the platform's check.
  ASSERT_FALSE(Add("甲", 2));
  const int64_t id = SiteId("甲");
  check_->fail = true;
  Error res = use_->DelSite(Ctx(), id);
  ASSERT_TRUE(res);
  EXPECT_EQ(res.message(), "删除失败，请求站长服务失败");
  EXPECT_EQ(check_->asked_id, id);
  // The question about a site carries the type 1; it is not the site's own type, which is 2 here.
  EXPECT_EQ(check_->asked_type, 1);

  check_->fail = false;
  check_->in_use = true;
  res = use_->DelSite(Ctx(), id);
  ASSERT_TRUE(res);
  EXPECT_EQ(res.code(), 500);
  EXPECT_EQ(res.reason(), "SYSTEM_ERROR");
  EXPECT_EQ(res.message(), "删除失败，站点有定制应用在使用中，不允许被删除");
  // The site is still live after both refusals, so the check runs before anything is deleted.
  EXPECT_EQ(SiteId("甲"), id);

  check_->in_use = false;
  EXPECT_FALSE(use_->DelSite(Ctx(), id));
  EXPECT_EQ(SiteId("甲"), 0);
}

LR_ENGINE_SUITE(SiteUsecaseTest);

}  // namespace
}  // namespace lr::cataloguetest
