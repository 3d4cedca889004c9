// The person library import of the video use case: on every engine the new persons go to the
// repository's batched insert in one call (its all-or-nothing is the person repository suite's),
// and a write that meets another writer's lock answers SYSTEM_BUSY whatever the engine's own
// wording.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "internal/biz/video_person_import_usecase.h"
#include "internal/data/sql_person_repo.h"
#include "internal/data/sql_system_config_repo.h"
#include "internal/service/video_person_service.h"
#include "internal/xerror/xerror.h"
#include "tests/unit/internal/biz/catalogue/catalogue_fixture.h"

namespace lr::cataloguetest {
namespace {

namespace person_api = ::api::duvevi_vovi::v1::content::video::person;

// Feeds a generated JSON library file through the import service and checks what reaches the
// person table. One half runs on each engine with traced statements, to see how the rows are
// batched and that a repeated import adds none. The other half needs no database: a stub
// repository reports every person as new and then fails the insert with a chosen error, which
// shows how the service translates lock failures. In both halves the file has to be written before
// the import is called.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Library(2) gives {"RECORDS":[{"name":"p0",...},{"name":"p1",...}]}. The names are numbered and
// therefore distinct, so within one file no record repeats another; with 0 records the array is
// empty but still valid JSON.
std::string Library(int records) {
  std::string doc = R"({"RECORDS":[)";
  for (int i = 0; i < records; ++i) {
    doc += std::string(i > 0 ? "," : "") + R"({"name":"p)" + std::to_string(i) +
           R"(","sex":"女","zodiac":"z"})";
  }
  return doc + "]}";
}

// The rows of each insert into t_person, in the order they ran.
std::vector<int> PersonInserts(const std::vector<std::string>& lines) {
  std::vector<int> out;
  for (const auto& line : lines) {
    // The trace holds other statements as well, such as lookups, and these are passed over.
    if (line.find("INSERT INTO") == std::string::npos || line.find("t_person") == std::string::npos)
      continue;
    out.push_back(InsertTuples(line));
  }
  return out;
}

class PersonImportTest : public CatalogueFixture {
 protected:
  std::unique_ptr<service::VideoPersonServiceService> UseCase(std::shared_ptr<data::Data> data,
                                                              const std::string& library) {
    // Only the import dependency is filled in, so the service built here is good for ImportPerson
    // alone. Both repositories share the given data handle, which is how a traced handle gets to
    // record the statements of the import.
    return std::make_unique<service::VideoPersonServiceService>(service::VideoPersonServiceDeps{
        .import = std::make_shared<const biz::VideoPersonImportUseCase>(
            data::NewPersonRepo(data), data::NewSystemRepo(data), library)});
  }

  static person_api::ImportPersonReq Site(int64_t site) {
    person_api::ImportPersonReq req;
    req.set_site_id(site);
    return req;
  }
};

TEST_P(PersonImportTest, ManyNewPersonsGoToOneBatchedInsert) {
  const std::string library = database_->File("celebrities.json");
  WriteFile(library, Library(250));
  // The trace writes into this vector through a pointer, so it has to outlive the traced handle
  // and is declared first.
  std::vector<std::string> lines;
  auto traced = Traced(&lines);
  ASSERT_TRUE(traced);
  auto use = UseCase(traced, library);

  auto res = use->ImportPerson(Ctx(), Site(4));
  ASSERT_TRUE(res.ok()) << res.error().message();
  // 250 records leave in statements of at most 100 rows: 100, 100 and the remaining 50.
  EXPECT_EQ(PersonInserts(lines), (std::vector<int>{100, 100, 50}));
  // The sex 女 becomes gender 2 and the zodiac text lands in the constellation column. The
  // remaining values are set by the import, as the file does not carry them.
  EXPECT_EQ(CountWhere("t_person",
                       "f_site_id = 4 AND f_gender = 2 AND f_status = 1 AND f_constellation = 'z' "
                       "AND f_cover_vertical_type = 2 AND f_avatar_type = 2 AND f_created_at > 0 "
                       "AND f_updated_at = f_created_at"),
            250);
  EXPECT_EQ(Int("SELECT COUNT(DISTINCT f_id) FROM t_person"), 250);

  // A second run finds every record stored.
  lines.clear();
  ASSERT_TRUE(use->ImportPerson(Ctx(), Site(4)).ok());
  EXPECT_TRUE(PersonInserts(lines).empty());
  EXPECT_EQ(CountWhere("t_person", "f_site_id = 4"), 250);
}

// Every lookup finds nothing; the batch insert fails as told.
class LockedPersons final : public repo::PersonRepo {
 public:
  explicit LockedPersons(Error insert) : insert_(std::move(insert)) {}
  // Mutable because the overridden method is const. A test reads it to learn how many times the
  // batch insert was tried.
  mutable int inserts = 0;

  Error BatchAddPerson(const Ctx&, const std::vector<model::Person>&) const override {
    ++inserts;
    return insert_;
  }
  Result<model::Person> GetPersonByCmd(const Ctx&, const repo::GetPersonCmd&) const override {
    // The not-found category is what tells the import that a person is new. Another kind of error
    // here could end the import before the insert under test.
    return Error::Plain("record not found", ErrCategory::kNotFound);
  }

  // The overrides from here on only complete the interface so that the class can be instantiated;
  // they report success or empty results.
  Error AddPerson(const Ctx&, model::Person*) const override { return {}; }
  Error DeletePerson(const Ctx&, const std::vector<int64_t>&) const override { return {}; }
  Error EditVideoPerson(const Ctx&, const repo::EditVideoPersonCmd&) const override { return {}; }
  Result<repo::PersonDetail> GetPersonDetail(const Ctx&, int64_t) const override {
    return repo::PersonDetail{};
  }
  Result<repo::PersonList> GetPersonList(const Ctx&, const repo::ListPersonCmd&) const override {
    return repo::PersonList{};
  }
  Result<int64_t> GetPersonVideoCount(const Ctx&, int64_t) const override { return 0; }
  Result<std::vector<repo::SimplePerson>> GetVideoPerson(
      const Ctx&, const repo::GetVideoPersonCmd&) const override {
    return std::vector<repo::SimplePerson>{};
  }
  Result<model::Person> MatchPerson(const Ctx&, const repo::MatchPersonCmd&) const override {
    return model::Person{};
  }
  Error UpdatePerson(const Ctx&, model::Person*) const override { return {}; }
  Error AddPersonCateg(const Ctx&, model::PersonCateg*) const override { return {}; }
  Error UpdatePersonCateg(const Ctx&, const model::PersonCateg&) const override { return {}; }
  Error DeletePersonCateg(const Ctx&, const std::vector<int64_t>&) const override { return {}; }
  Result<std::vector<model::PersonCateg>> GetPersonCategList(
      const Ctx&, const repo::GetPersonCategCmd&) const override {
    return std::vector<model::PersonCateg>{};
  }
  Result<int64_t> GetPersonCategCount(const Ctx&, int64_t, int64_t) const override { return 0; }

 private:
  const Error insert_;
};

TEST(PersonImportBusyTest, EachEnginesLockErrorAnswersSystemBusy) {
  const std::string library = ::testing::TempDir() + "/person_import_busy.json";
  WriteFile(library, Library(3));
  struct Case {
    const char* engine;
    Error insert;
    int code;
    std::string reason, message;
  };
  // The failures as each driver reports a write that gave up on another writer's lock.
  const Case cases[] = {
      {"sqlite", Error::Plain("database is locked", ErrCategory::kBusy), 408, "SYSTEM_BUSY",
       "正在导入中，请稍候再试"},
      {"postgres",
       Error::Plain("ERROR:  canceling statement due to lock timeout", ErrCategory::kBusy), 408,
       "SYSTEM_BUSY", "正在导入中，请稍候再试"},
      {"mysql",
       Error::Plain("Lock wait timeout exceeded; try restarting transaction", ErrCategory::kBusy),
       408, "SYSTEM_BUSY", "正在导入中，请稍候再试"},
      {"mysql deadlock",
       Error::Plain("Deadlock found when trying to get lock; try restarting transaction",
                    ErrCategory::kBusy),
       408, "SYSTEM_BUSY", "正在导入中，请稍候再试"},
      // Any other failure comes back as it is.
      {"other", Error::Plain("disk I/O error"), 0, "", "disk I/O error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.engine);
    // A fresh stub for each case starts the insert count at zero again.
    auto persons = std::make_shared<LockedPersons>(c.insert);
    service::VideoPersonServiceService use(
        {.import =
             std::make_shared<const biz::VideoPersonImportUseCase>(persons, nullptr, library)});
    person_api::ImportPersonReq req;
    req.set_site_id(1);
    auto res = use.ImportPerson(Ctx(), req);
    ASSERT_FALSE(res.ok());
    EXPECT_EQ(res.error().code(), c.code);
    EXPECT_EQ(res.error().reason(), c.reason);
    EXPECT_EQ(res.error().message(), c.message);
    // Three new persons cause one call, and a busy answer is not retried, even where the engine's
    // text suggests restarting the transaction.
    EXPECT_EQ(persons->inserts, 1);
  }
}

// Only the parameterised suite needs this. PersonImportBusyTest is a plain TEST and runs once,
// without an engine.
INSTANTIATE_TEST_SUITE_P(Engines, PersonImportTest, ::testing::ValuesIn(lr::testing::AllEngines()),
                         lr::testing::EngineNamer());

}  // namespace
}  // namespace lr::cataloguetest
