// The source operations and the run and film lists of the collection use case over the real
// repositories on every engine: the operator's texts, what a write stores, the refusals of a
// harvesting source, the batch operations that stop at their first refusal, and the views.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal/biz/collect_usecase.h"
#include "internal/data/sql_collect_repo.h"
#include "internal/data/sql_site_repo.h"
#include "internal/service/collect_service.h"
#include "tests/unit/support/engine_fixture.h"

namespace lr::collecttest {
namespace {

namespace collect_api = ::api::duvevi_vovi::v1::collect;

// Builds a request that the add path accepts as it stands, so a test changes only the field it is
// about. It sets no interface type and no position, which leaves both to the code under test. The
// default name check means each call within a test needs its own name unless a refusal is wanted.
collect_api::AddCollectReq AddReq(std::string name, int64_t site_id) {
  collect_api::AddCollectReq req;
  req.set_name(std::move(name));
  req.set_resource_type(1);
  req.set_content_type(1);
  req.set_collect_addr("http://127.0.0.1:9");
  req.set_seed_key("0123456789abcdef");
  req.add_video_resource_type(collect_api::p2p);
  req.add_video_resource_type(collect_api::m3u8);
  req.set_data_handing(1);
  req.set_site_id(site_id);
  req.set_status(1);
  collect_api::CategoryBind* b = req.add_bind();
  b->set_origin_category("电影");
  b->set_site_category_id(11);
  return req;
}

// Runs requests through the service, the use case and SQL repositories on one engine per test
// instance. Results are checked twice: through the service's answer and by reading the tables
// directly with SQL.
class CollectSourceUseCaseTest : public lr::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // A skip or fatal failure in the base SetUp only leaves that function, so it has to be checked
    // here. Without the return, the repositories would be built on a database handle that may not
    // be ready.
    if (IsSkipped() || HasFatalFailure()) return;
    // Kept in the fixture as well as handed to the use case, so that AddSite writes sites through
    // the same repository the use case reads.
    site_repo_ = data::NewSiteRepo(data_);
    biz::CollectUseCaseDeps deps;
    deps.data = data_;
    deps.collect_repo = data::NewCollectRepo(data_);
    deps.site_repo = site_repo_;
    uc_ = std::make_shared<biz::CollectUseCase>(std::move(deps));
    srv_ = std::make_shared<service::CollectSrvService>(uc_);
    // The site that sources are bound to by default. Status 1 is the enabled state; the info test
    // later sets 2 to disable it.
    site_ = AddSite("主站", 1);
  }

  // The id comes back through the row that the repository is given by pointer. A failed insert is
  // recorded but does not stop the test, so the returned id means something only when the
  // expectation held.
  int64_t AddSite(const std::string& name, int32_t status) {
    model::Site row;
    row.site_name = name;
    row.type = 1;
    row.status = status;
    Error err = site_repo_->AddSite(Ctx(), &row);
    EXPECT_FALSE(err) << err.message();
    return row.id;
  }

  // Adds the source and answers its id.
  int64_t Add(const collect_api::AddCollectReq& req) {
    // The new id is looked up by name among undeleted rows, so the name must be unique there. A
    // deleted source with the same name is left out by the f_deleted_at condition.
    auto res = srv_->AddCollect(Ctx(), req);
    EXPECT_TRUE(res.ok()) << res.error().message();
    return Int("SELECT f_id FROM t_collect WHERE f_name = ? AND f_deleted_at = 0", {req.name()});
  }

  // Writes the column directly, which puts a source into the harvesting state 3 without running a
  // harvest and without passing the checks of the status operations.
  void SetStatus(int64_t id, int32_t status) {
    Exec("UPDATE t_collect SET f_status = ? WHERE f_id = ?", {int64_t{status}, id});
  }

  std::shared_ptr<repo::SiteRepo> site_repo_;
  std::shared_ptr<biz::CollectUseCase> uc_;
  // The use case behind its service, which maps the messages.
  std::shared_ptr<service::CollectSrvService> srv_;
  int64_t site_ = 0;
};

// The failure's status, reason and message, as the route would write them.
std::string Shown(const Error& err) {
  // Joining the three parts with spaces lets one comparison pin them all, for example "400
  // REQUEST_PARAMETER_ERROR 采集名称已存在". A right text under a wrong status or reason still fails.
  return std::to_string(err.code()) + " " + err.reason() + " " + err.message();
}

TEST_P(CollectSourceUseCaseTest, AddStoresTheListsAndTheNextPositionAndRefusesBadNamesAndSites) {
  const int64_t first = Add(AddReq("一号源", site_));
  auto cells = Rows(
      "SELECT f_video_resource_type, f_category_bind, f_interface_type, f_order, f_site_name, "
      "f_collect_time, f_seed_key FROM t_collect WHERE f_id = ?",
      {first});
  ASSERT_EQ(cells.size(), 1u);
  // The list is stored as a JSON array of enum numbers in request order: p2p is 1 and m3u8 is 3.
  EXPECT_EQ(std::get<std::string>(cells[0][0]), "[1,3]");
  EXPECT_EQ(std::get<std::string>(cells[0][1]),
            R"([{"origin_category":"电影","site_category_id":11}])");
  // The request left the interface type unset, and the add stored 2 for it.
  EXPECT_EQ(Int("SELECT f_interface_type FROM t_collect WHERE f_id = ?", {first}), 2);
  EXPECT_EQ(Int("SELECT f_order FROM t_collect WHERE f_id = ?", {first}), 1);
  EXPECT_EQ(std::get<std::string>(cells[0][4]), "主站");
  EXPECT_EQ(Int("SELECT f_collect_time FROM t_collect WHERE f_id = ?", {first}), 0);
  EXPECT_GE(first, 1000000000);

  collect_api::AddCollectReq bare = AddReq("二号源", site_);
  // Empty lists are stored as the JSON text null, not as an empty array.
  bare.clear_video_resource_type();
  bare.clear_bind();
  // Moving the only source to 7 tells the rule apart from counting rows: the next position is the
  // highest one plus one, so 8, where a count would give 2.
  Exec("UPDATE t_collect SET f_order = 7 WHERE f_id = ?", {first});
  const int64_t second = Add(bare);
  EXPECT_EQ(Text("SELECT f_video_resource_type FROM t_collect WHERE f_id = ?", {second}), "null");
  EXPECT_EQ(Text("SELECT f_category_bind FROM t_collect WHERE f_id = ?", {second}), "null");
  EXPECT_EQ(Int("SELECT f_order FROM t_collect WHERE f_id = ?", {second}), 8);

  struct Case {
    const char* name;
    collect_api::AddCollectReq req;
    std::string want;
  };
  // Each case breaks one rule only. The first has a valid site and a used name, the second a fresh
  // name and a site id that was never added.
  const Case cases[] = {
      {"taken name", AddReq("一号源", site_), "400 REQUEST_PARAMETER_ERROR 采集名称已存在"},
      {"unknown site", AddReq("三号源", site_ + 999), "400 REQUEST_PARAMETER_ERROR 绑定站点不存在"},
  };
  for (const Case& c : cases) {
    auto res = srv_->AddCollect(Ctx(), c.req);
    ASSERT_FALSE(res.ok()) << c.name;
    EXPECT_EQ(Shown(res.error()), c.want) << c.name;
  }
  // Still the two sources added above, so neither refused request left a row behind.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_collect"), 2);

  // A deleted source's name is free again.
  ASSERT_TRUE(srv_->DeleteCollect(Ctx(),
                                  [&] {
                                    collect_api::DeleteReq r;
                                    r.set_id(first);
                                    return r;
                                  }())
                  .ok());
  // The same request was refused as a taken name a few lines earlier; only the delete in between
  // makes it pass.
  EXPECT_TRUE(srv_->AddCollect(Ctx(), AddReq("一号源", site_)).ok());
}

TEST_P(CollectSourceUseCaseTest, UpdateWritesTheRequestAndKeepsPositionTimesAndCreation) {
  const int64_t id = Add(AddReq("源", site_));
  // Exists only to hold a name that the later rename must collide with.
  Add(AddReq("别的源", site_));
  const int64_t other_site = AddSite("副站", 1);
  // Gives each kept column a value that no code path would produce by chance, so a kept value
  // cannot be mistaken for a rewritten one. The old update time of 10 makes the new stamp visible
  // without waiting.
  Exec(
      "UPDATE t_collect SET f_order = 5, f_collect_time = 77, f_created_at = 66, "
      "f_updated_at = 10, f_status = 3 WHERE f_id = ?",
      {id});

  // Differs from the stored source in nearly every field and leaves out the binding and the seed
  // key. The position 99 is there to be ignored.
  auto update = [&](std::string name, int64_t site) {
    collect_api::UpdateCollectReq req;
    req.set_id(id);
    req.set_name(std::move(name));
    req.set_resource_type(2);
    req.set_content_type(3);
    req.set_collect_addr("http://127.0.0.1:10");
    req.add_video_resource_type(collect_api::mp4);
    req.set_data_handing(3);
    req.set_site_id(site);
    req.set_interface_type(0);
    req.set_order(99);
    req.set_status(2);
    return req;
  };
  // The unchanged name does not meet itself.
  auto same = srv_->UpdateCollect(Ctx(), update("源", other_site));
  ASSERT_TRUE(same.ok()) << same.error().message();
  auto row = Rows(
      "SELECT f_resource_type, f_content_type, f_video_resource_type, f_data_handing, "
      "f_site_id, f_site_name, f_interface_type, f_order, f_collect_time, f_created_at, "
      "f_status, f_category_bind, f_seed_key, f_updated_at FROM t_collect WHERE f_id = ?",
      {id});
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(Int("SELECT f_resource_type FROM t_collect WHERE f_id = ?", {id}), 2);
  EXPECT_EQ(Int("SELECT f_content_type FROM t_collect WHERE f_id = ?", {id}), 3);
  EXPECT_EQ(Text("SELECT f_video_resource_type FROM t_collect WHERE f_id = ?", {id}), "[2]");
  EXPECT_EQ(Int("SELECT f_site_id FROM t_collect WHERE f_id = ?", {id}), other_site);
  EXPECT_EQ(Text("SELECT f_site_name FROM t_collect WHERE f_id = ?", {id}), "副站");
  // A zero is written as given here, unlike on add, where the unset field became 2.
  EXPECT_EQ(Int("SELECT f_interface_type FROM t_collect WHERE f_id = ?", {id}), 0);
  // The requested 99 is dropped and the stored 5 stays; a position changes through
  // AdjustOrderCollect instead.
  EXPECT_EQ(Int("SELECT f_order FROM t_collect WHERE f_id = ?", {id}), 5);
  EXPECT_EQ(Int("SELECT f_collect_time FROM t_collect WHERE f_id = ?", {id}), 77);
  EXPECT_EQ(Int("SELECT f_created_at FROM t_collect WHERE f_id = ?", {id}), 66);
  EXPECT_EQ(Int("SELECT f_status FROM t_collect WHERE f_id = ?", {id}),
            2);  // even while harvesting
  // An update replaces the whole binding: a request without one clears what the add had stored,
  // rather than keeping it.
  EXPECT_EQ(Text("SELECT f_category_bind FROM t_collect WHERE f_id = ?", {id}), "null");
  // COALESCE folds NULL and empty text together, so the check accepts either form of a cleared
  // key.
  EXPECT_EQ(Text("SELECT COALESCE(f_seed_key, '') FROM t_collect WHERE f_id = ?", {id}), "");
  EXPECT_GT(Int("SELECT f_updated_at FROM t_collect WHERE f_id = ?", {id}), 10);

  struct Case {
    const char* name;
    collect_api::UpdateCollectReq req;
    std::string want;
  };
  collect_api::UpdateCollectReq missing = update("源", site_);
  // The name in this request still belongs to the source under test, yet the expected refusal is
  // the missing source. This pins that existence is checked before the name.
  missing.set_id(id + 12345);
  const Case cases[] = {
      {"missing source", missing, "400 REQUEST_PARAMETER_ERROR 修改采集不存在"},
      {"another's name", update("别的源", site_), "400 REQUEST_PARAMETER_ERROR 采集名称已存在"},
      {"unknown site", update("新名", site_ + 999), "400 REQUEST_PARAMETER_ERROR 绑定站点不存在"},
  };
  for (const Case& c : cases) {
    auto res = srv_->UpdateCollect(Ctx(), c.req);
    ASSERT_FALSE(res.ok()) << c.name;
    EXPECT_EQ(Shown(res.error()), c.want) << c.name;
  }
  // The name is unchanged, so the refusals for the taken name and the unknown site came before any
  // write of it.
  EXPECT_EQ(Text("SELECT f_name FROM t_collect WHERE f_id = ?", {id}), "源");
}

TEST_P(CollectSourceUseCaseTest, StatusChangesAndDeletesRefuseAHarvestingSource) {
  const int64_t a = Add(AddReq("a", site_));
  const int64_t b = Add(AddReq("b", site_));
  const int64_t c = Add(AddReq("c", site_));
  SetStatus(b, 3);
  // Lies past the three ids just added, so no source has it.
  const int64_t gone = c + 1000;
  const std::string bs = std::to_string(b), gs = std::to_string(gone);

  collect_api::RequestUpdateStatus one;
  one.set_id(b);
  one.set_status(2);
  EXPECT_EQ(Shown(srv_->UpdateCollectStatus(Ctx(), one).error()),
            "400 REQUEST_PARAMETER_ERROR 采集中的采集资源点，不能更改状态");
  one.set_id(gone);
  EXPECT_EQ(Shown(srv_->UpdateCollectStatus(Ctx(), one).error()),
            "400 REQUEST_PARAMETER_ERROR 采集资源点不存在");

  // The batch stops at b; a keeps its new status, c is not reached.
  collect_api::RequestBatchUpdateStatus batch;
  batch.add_batch_id(a);
  batch.add_batch_id(b);
  batch.add_batch_id(c);
  batch.set_status(2);
  EXPECT_EQ(Shown(srv_->BatchUpdateCollectStatus(Ctx(), batch).error()),
            "400 REQUEST_PARAMETER_ERROR 采集资源点:" + bs + "正在采集中，不能更改状态");
  EXPECT_EQ(Int("SELECT f_status FROM t_collect WHERE f_id = ?", {a}), 2);
  // Still the status 1 it was added with, because b was refused before c's turn.
  EXPECT_EQ(Int("SELECT f_status FROM t_collect WHERE f_id = ?", {c}), 1);
  batch.clear_batch_id();
  batch.add_batch_id(c);
  batch.add_batch_id(gone);
  EXPECT_EQ(Shown(srv_->BatchUpdateCollectStatus(Ctx(), batch).error()),
            "400 REQUEST_PARAMETER_ERROR 采集资源点:" + gs + " 不存在");
  // The first id keeps its new status although the second is refused: a batch does not roll back
  // the changes made before its refusal.
  EXPECT_EQ(Int("SELECT f_status FROM t_collect WHERE f_id = ?", {c}), 2);

  collect_api::DeleteReq del;
  del.set_id(b);
  // The single delete answers a harvesting source with 500 and a missing one with 404, while the
  // batch delete below answers both with 400 and names the id. Callers that look at the status see
  // this difference.
  EXPECT_EQ(Shown(srv_->DeleteCollect(Ctx(), del).error()),
            "500 SYSTEM_ERROR 该采集资源点正在采集中，不支持删除操作");
  del.set_id(gone);
  EXPECT_EQ(Shown(srv_->DeleteCollect(Ctx(), del).error()), "404 RESOURCE_NOT_FOUND 资源为未找到");

  collect_api::BatchDeleteReq batch_del;
  batch_del.add_ids(a);
  batch_del.add_ids(b);
  EXPECT_EQ(Shown(srv_->BatchDeleteCollect(Ctx(), batch_del).error()),
            "400 REQUEST_PARAMETER_ERROR 删除采集资源点id:" + bs + " 正在采集中，不能删除");
  // The row of a is still there with a deletion time set, so deletion is a mark on the row, and it
  // stands although the batch was refused at b.
  EXPECT_NE(Int("SELECT f_deleted_at FROM t_collect WHERE f_id = ?", {a}), 0);
  batch_del.clear_ids();
  batch_del.add_ids(gone);
  EXPECT_EQ(Shown(srv_->BatchDeleteCollect(Ctx(), batch_del).error()),
            "400 REQUEST_PARAMETER_ERROR 删除采集资源点id:" + gs + " 不存在");

  // Stop releases the source whatever its status; a missing one is not found.
  collect_api::StopCollectReq stop;
  // The two start from different states: b is harvesting with 3, and c has 2 from the batch above.
  // Both end at 1.
  for (int64_t id : {b, c}) {
    stop.set_id(id);
    ASSERT_TRUE(srv_->StopCollect(Ctx(), stop).ok());
    EXPECT_EQ(Int("SELECT f_status FROM t_collect WHERE f_id = ?", {id}), 1);
  }
  stop.set_id(gone);
  EXPECT_EQ(Shown(srv_->StopCollect(Ctx(), stop).error()), "404 RESOURCE_NOT_FOUND 资源为未找到");
  del.set_id(b);
  // The same delete was refused while b was harvesting; the stop is what allows it.
  EXPECT_TRUE(srv_->DeleteCollect(Ctx(), del).ok());
}

TEST_P(CollectSourceUseCaseTest, InfoUnbindsASourceOfADisabledSiteWhileTheListKeepsItsBinding) {
  const int64_t id = Add(AddReq("源", site_));
  // A newly added source has collect time 0, so a distinct value is needed to show that the column
  // reaches collect_at.
  Exec("UPDATE t_collect SET f_collect_time = 55 WHERE f_id = ?", {id});
  collect_api::GetCollectInfoReq req;
  req.set_collect_id(id);
  auto info = srv_->CollectInfo(Ctx(), req);
  ASSERT_TRUE(info.ok()) << info.error().message();
  const collect_api::Collect& c = info->collect();
  EXPECT_EQ(c.id(), id);
  EXPECT_EQ(c.site_id(), site_);
  EXPECT_EQ(c.site_name(), "主站");
  ASSERT_EQ(c.video_resource_type_size(), 2);
  EXPECT_EQ(c.video_resource_type(1), collect_api::m3u8);
  ASSERT_EQ(c.bind_size(), 1);
  EXPECT_EQ(c.bind(0).site_category_id(), 11);
  EXPECT_EQ(c.seed_key(), "0123456789abcdef");
  EXPECT_EQ(c.interface_type(), 2);
  EXPECT_EQ(c.order(), 1);
  EXPECT_EQ(c.collect_at(), 55);
  EXPECT_GT(c.update_at(), 0);

  Exec("UPDATE t_site SET f_status = 2 WHERE f_id = ?", {site_});
  info = srv_->CollectInfo(Ctx(), req);
  ASSERT_TRUE(info.ok());
  // Site id, name and binding are blanked together in the answer only; the list read below still
  // finds them in the stored row.
  EXPECT_EQ(info->collect().site_id(), 0);
  EXPECT_EQ(info->collect().site_name(), "");
  EXPECT_EQ(info->collect().bind_size(), 0);

  collect_api::GetCollectListReq list_req;
  auto list = srv_->CollectList(Ctx(), list_req);
  ASSERT_TRUE(list.ok()) << list.error().message();
  ASSERT_EQ(list->list_size(), 1);
  EXPECT_EQ(list->list(0).site_id(), site_);
  EXPECT_EQ(list->list(0).bind_size(), 1);
  EXPECT_EQ(list->total(), 1);

  // A site that is gone changes nothing; a binding text that is not JSON shows none.
  Exec("DELETE FROM t_site WHERE f_id = ?", {site_});
  // Neither text parses as a list, and both come back as empty lists in a successful answer. The
  // bad data leaves its trace in the log instead of failing the request.
  Exec("UPDATE t_collect SET f_category_bind = 'oops', f_video_resource_type = '' WHERE f_id = ?",
       {id});
  info = srv_->CollectInfo(Ctx(), req);
  ASSERT_TRUE(info.ok());
  // A missing site is treated differently from a disabled one: the source keeps its site id.
  EXPECT_EQ(info->collect().site_id(), site_);
  EXPECT_EQ(info->collect().bind_size(), 0);
  EXPECT_EQ(info->collect().video_resource_type_size(), 0);
  EXPECT_TRUE(Logged("invalid JSON"));

  req.set_collect_id(id + 1);
  EXPECT_EQ(Shown(srv_->CollectInfo(Ctx(), req).error()), "404 RESOURCE_NOT_FOUND 资源为未找到");
}

TEST_P(CollectSourceUseCaseTest, ListFiltersAndReorderStoresTheAskedPosition) {
  const int64_t a = Add(AddReq("alpha", site_));
  // Differs from alpha in resource type and status but shares its site, so each filter below has
  // something to leave out.
  collect_api::AddCollectReq breq = AddReq("beta", site_);
  breq.set_resource_type(2);
  breq.set_status(2);
  const int64_t b = Add(breq);
  const int64_t c = Add(AddReq("gamma alpha", AddSite("副站", 1)));

  // Keeps the order of the answer, so the comparisons check sorting as well as filtering. A failed
  // call is recorded and gives an empty vector.
  auto ids = [&](const collect_api::GetCollectListReq& req) {
    std::vector<int64_t> out;
    auto res = srv_->CollectList(Ctx(), req);
    EXPECT_TRUE(res.ok());
    if (!res.ok()) return out;
    for (const auto& s : res->list()) out.push_back(s.id());
    return out;
  };
  collect_api::GetCollectListReq req;
  // The sources hold positions 1, 2 and 3 in the order they were added, and the last one comes
  // first.
  EXPECT_EQ(ids(req), (std::vector<int64_t>{c, b, a}));
  req.set_name("alpha");
  // The name filter matches part of a name: "gamma alpha" is found too.
  EXPECT_EQ(ids(req), (std::vector<int64_t>{c, a}));
  req.Clear();
  req.set_resource_type(2);
  EXPECT_EQ(ids(req), (std::vector<int64_t>{b}));
  req.Clear();
  req.set_status(1);
  req.set_site_id(site_);
  // Filters combine with and: status 1 fits a and c, the site fits a and b, and only a fits both.
  EXPECT_EQ(ids(req), (std::vector<int64_t>{a}));
  req.Clear();
  req.set_limit(1);
  req.set_offset(1);
  // Skipping one and taking one from c, b, a leaves b.
  EXPECT_EQ(ids(req), (std::vector<int64_t>{b}));

  collect_api::AdjustOrderReq move;
  move.set_id(a);
  move.set_order(10);
  ASSERT_TRUE(srv_->AdjustOrderCollect(Ctx(), move).ok());
  EXPECT_EQ(Int("SELECT f_order FROM t_collect WHERE f_id = ?", {a}), 10);
  // Moving a away from position 1 closes the gap it left, so c goes from 3 to 2. The asked 10 is
  // stored as it is, although only three sources exist.
  EXPECT_EQ(Int("SELECT f_order FROM t_collect WHERE f_id = ?", {c}), 2);
  move.set_id(c + 99);
  EXPECT_EQ(Shown(srv_->AdjustOrderCollect(Ctx(), move).error()),
            "404 RESOURCE_NOT_FOUND 采集资源点不存在");
}

TEST_P(CollectSourceUseCaseTest, RunAndFilmListsShowTheirRowsAndADayForEqualBounds) {
  // The rows are inserted directly because no harvest runs here. They differ in name, so the
  // filter must leave exactly one, and the total must count the filtered rows.
  Exec(
      "INSERT INTO t_collect_log (f_id, f_collect_id, f_resource_name, f_resource_type, "
      "f_content_type, f_site_id, f_site_name, f_success, f_failed, f_created_at) "
      "VALUES (1, 9, '源一', 1, 1, 3, '站', 4, 2, 1000), (2, 8, '源二', 2, 1, 3, '站', 0, 0, "
      "2000)");
  collect_api::ListCollectLogReq logs_req;
  logs_req.set_resource_name("源一");
  auto logs = srv_->ListCollectLog(Ctx(), logs_req);
  ASSERT_TRUE(logs.ok()) << logs.error().message();
  ASSERT_EQ(logs->list_size(), 1);
  const collect_api::CollectLog& l = logs->list(0);
  EXPECT_EQ(l.id(), 1);
  EXPECT_EQ(l.collect_id(), 9);
  EXPECT_EQ(l.collect_time(), 1000);
  EXPECT_EQ(l.site_name(), "站");
  EXPECT_EQ(l.num_success(), 4);
  EXPECT_EQ(l.num_fail(), 2);
  EXPECT_EQ(logs->total(), 1);

  const int64_t day = 86400 * 100;
  // Three films around the end of one day: created at 8640000, at 8726400, which is exactly 86400
  // seconds later, and at 8726401.
  Exec(
      "INSERT INTO t_collect_detail (f_id, f_log_id, f_resource_name, f_category, "
      "f_sub_category, f_site_category_id, f_site_sub_category_id, data_type, status, remark, "
      "f_created_at) VALUES (?, 1, '片一', '电影', '动作', 0, 0, 1, 2, '分类未绑定', ?), "
      "(?, 1, '片二', '电影', '动作', 0, 6, 2, 1, '', ?), (?, 1, '片三', '电影', '', 5, 0, 1, 1, "
      "'', ?)",
      {int64_t{11}, day, int64_t{12}, day + 86400, int64_t{13}, day + 86401});
  collect_api::ListCollectDetailReq films_req;
  films_req.set_log_id(1);
  films_req.set_start_time(day);
  // With equal bounds the range stretches to start plus 86400 with the end included. The second
  // film is therefore in and the third, one second later, is out.
  films_req.set_end_time(day);
  auto films = srv_->ListCollectLogDetail(Ctx(), films_req);
  ASSERT_TRUE(films.ok()) << films.error().message();
  ASSERT_EQ(films->list_size(), 2);
  EXPECT_EQ(films->total(), 2);
  // The later film comes first.
  EXPECT_EQ(films->list(0).name(), "片二");
  EXPECT_EQ(films->list(0).id(), 1);  // the run, not the film
  // This film has site category 0 and sub-category 6, so a sub-category alone counts as bound. The
  // other listed film has 0 in both and shows as unbound.
  EXPECT_TRUE(films->list(0).is_bind());
  EXPECT_EQ(films->list(0).data_type(), 2);
  EXPECT_EQ(films->list(1).name(), "片一");
  EXPECT_FALSE(films->list(1).is_bind());
  EXPECT_EQ(films->list(1).status(), 2);
  EXPECT_EQ(films->list(1).fail_reason(), "分类未绑定");
  EXPECT_EQ(films->list(1).collect_time(), day);

  // Clearing also removes the time bounds, and unset bounds do not restrict the list. The
  // sub-category fits the first two films, and the part of a name "二" leaves one of them.
  films_req.Clear();
  films_req.set_log_id(1);
  films_req.set_sub_category("动作");
  films_req.set_resource_name("二");
  films = srv_->ListCollectLogDetail(Ctx(), films_req);
  ASSERT_TRUE(films.ok());
  ASSERT_EQ(films->list_size(), 1);
  EXPECT_EQ(films->list(0).name(), "片二");
}

// A TEST_P case runs only when its suite is instantiated with parameters, so the tests above
// depend on this line.
LR_ENGINE_SUITE(CollectSourceUseCaseTest);

}  // namespace
}  // namespace lr::collecttest
