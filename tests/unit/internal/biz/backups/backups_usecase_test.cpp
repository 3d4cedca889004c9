// The backup rules over a scripted repository: names, folders and files are real, in a
// temporary folder; the database work is the fake's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "internal/biz/backup_files.h"
#include "internal/biz/backups_usecase.h"
#include "lumenreel/v1/backups/backups.pb.h"
#include "tests/unit/common/db/temp_folder.h"

namespace lr::biz {
namespace {

// Checks the rules of BackupsUseCase with a fake repository, real files in a temporary folder and
// a clock fixed at one second, so file names and times can be compared exactly. The fake's plain
// fields script what the repository answers, and its mutable lists record what the use case asked
// for. Table-driven tests put a fresh fake in repo_ for each case, script it, and only then build
// the use case around it. Failed() supplies the raw database error, whose text must not reach the
// caller: the expected answers carry their own code, reason and message.
Error Failed() {
  return Error::Plain("database is gone");
}

// The interface's methods are const, hence the mutable records. Calls are recorded before a
// scripted error is returned, so dumped and recovered count attempts. AddBackInfo is the
// exception: it records a row only when it succeeds, so added holds the rows really stored.
class FakeBackupsRepo final : public repo::BackupsRepo {
 public:
  // Scripted behaviour.
  std::vector<model::BackInfo> rows;  // what GetBackInfo looks through
  Error lookup_error;                 // answered by GetBackInfo when set
  size_t dump_bytes = 10;             // what BackupTables writes
  // A default Error means success, so a test sets only the failure it wants.
  Error dump_error, add_error, back_time_error, recover_error, update_error, delete_error;
  Error list_error;
  std::vector<model::BackTable> tables;

  // What the use case asked for.
  mutable int lookups = 0;
  mutable std::vector<model::BackInfo> added;
  mutable std::vector<std::vector<std::string>> dumped, back_timed;
  mutable std::vector<std::string> dump_paths, recovered;
  mutable std::vector<model::BackInfo> updated;
  mutable std::vector<int64_t> deleted;
  mutable std::vector<std::vector<int64_t>> batch_deleted;

  Error AddBackInfo(const Ctx&, const model::BackInfo& row) const override {
    if (add_error) return add_error;
    // Added rows do not go into rows, so GetBackInfo never finds them and a test can create
    // several backups under one name.
    added.push_back(row);
    return {};
  }
  Error BackupTables(const Ctx&, const std::vector<std::string>& names,
                     const std::string& path) const override {
    dumped.push_back(names);
    dump_paths.push_back(path);
    // A scripted failure returns before anything is written to the file.
    if (dump_error) return dump_error;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(dump_bytes, 'x');
    return {};
  }
  Error BatchDeleteBackInfo(const Ctx&, const std::vector<int64_t>& ids) const override {
    batch_deleted.push_back(ids);
    return delete_error;
  }
  Error DeleteBackInfo(const Ctx&, int64_t id) const override {
    deleted.push_back(id);
    return delete_error;
  }
  // Follows the real repository's matching: a zero id or an empty name matches any row, so a
  // command with neither returns the first one. The tests for an empty name and for id 0 depend on
  // this.
  Result<model::BackInfo> GetBackInfo(const Ctx&, const repo::GetBackupsCmd& cmd) const override {
    ++lookups;
    if (lookup_error) return lookup_error;
    for (const auto& r : rows) {
      if ((cmd.id == 0 || r.id == cmd.id) && (cmd.name.empty() || r.name == cmd.name)) return r;
    }
    return Error::Plain("record not found", ErrCategory::kNotFound);
  }
  int32_t GetTableRows(const Ctx&, const std::string& table) const override {
    // The length of the name gives tables different counts without scripting: 7 for t_video, 5 for
    // t_tag.
    return static_cast<int32_t>(table.size());
  }
  Result<repo::BackInfoList> ListBackInfo(const Ctx&, int64_t, int64_t) const override {
    if (list_error) return list_error;
    // The total is kept apart from the page length, so a use case that counted the rows itself
    // would be caught: one row gives 11.
    return repo::BackInfoList{rows, static_cast<int64_t>(rows.size()) + 10};
  }
  Result<repo::BackTableList> ListBackTable(const Ctx&, int64_t, int64_t) const override {
    if (list_error) return list_error;
    return repo::BackTableList{tables, 35};
  }
  Error RecoverBackupTables(const Ctx&, const std::string& path) const override {
    recovered.push_back(path);
    return recover_error;
  }
  Error UpdateBackInfo(const Ctx&, const model::BackInfo& row) const override {
    updated.push_back(row);
    return update_error;
  }
  Error UpdateBackTableBackTime(const Ctx&, const std::vector<std::string>& names) const override {
    back_timed.push_back(names);
    return back_time_error;
  }
};

// 2024-03-05 06:07:08 in local time.
std::chrono::system_clock::time_point FixedTime() {
  std::tm t{};
  // tm counts years from 1900 and months from 0, so 124 and 2 are March 2024.
  t.tm_year = 124;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 6;
  t.tm_min = 7;
  t.tm_sec = 8;
  // A negative value lets mktime work out daylight saving, so the hour stays 6 in local time
  // whatever the zone of the machine.
  t.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

int64_t UnixOf(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

CreateBackupsCmd CreateReq(const std::string& name, std::vector<std::string> tables) {
  return {.tables_name = std::move(tables), .backups_name = name};
}

int64_t RestoreReq(int64_t id) {
  return id;
}

// The fatal check leaves only this helper, and it keeps the comparisons below from running on an
// Error that holds no failure.
void ExpectError(const Error& e, int code, const std::string& reason, const std::string& message) {
  ASSERT_TRUE(e) << "expected " << message;
  EXPECT_EQ(e.code(), code);
  EXPECT_EQ(e.reason(), reason);
  EXPECT_EQ(e.message(), message);
}

class BackupsUseCaseTest : public ::testing::Test {
 protected:
  // The use case works on the fake that repo_ points to at this call. A test that replaces repo_
  // must build a new use case afterwards.
  BackupsUseCase UseCase(std::string sql_path) const {
    BackupsSettings s;
    s.sql_path = std::move(sql_path);
    s.now = [] { return FixedTime(); };
    return BackupsUseCase(repo_, std::move(s));
  }
  // The fixture does not create this folder: CreateBackups has to make it, and the restore test
  // makes it by hand.
  std::string Folder() const { return dir_.File("sql"); }
  std::vector<std::string> FilesIn(const std::string& folder) const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      out.push_back(e.path().filename().string());
    }
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    std::sort(out.begin(), out.end());
    return out;
  }
  // The table list is JSON text, as CreateBackups stores it; the restore cases replace it to try
  // lists that cannot be used.
  model::BackInfo Stored(int64_t id, std::string path, std::string names = "[\"t_tag\"]") const {
    model::BackInfo r;
    r.id = id;
    r.name = "b" + std::to_string(id);
    r.table_names = std::move(names);
    r.bac_k_file_path = std::move(path);
    return r;
  }
  // Returns the path so a file can be made and named in one expression.
  std::string Touch(const std::string& path, const std::string& text = "BEGIN;\n") const {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
  }

  lr::testing::TempFolder dir_;
  std::shared_ptr<FakeBackupsRepo> repo_ = std::make_shared<FakeBackupsRepo>();
  Ctx ctx_;
};

TEST_F(BackupsUseCaseTest, CreateDumpsIntoANewPrivateFileAndRecordsIt) {
  repo_->dump_bytes = 2048;
  Error e = UseCase(Folder()).CreateBackups(ctx_, CreateReq("b1", {"t_video", "t_tag"}));
  ASSERT_FALSE(e) << e.message();

  // The name is the local time of the fixed clock, written as year to second without separators.
  const std::string path = Folder() + "/20240305060708.sql";
  ASSERT_EQ(repo_->dump_paths, std::vector<std::string>{path});
  // The fake records names and path together, so the check on dump_paths above also guarantees
  // this element.
  EXPECT_EQ(repo_->dumped[0], (std::vector<std::string>{"t_video", "t_tag"}));
  ASSERT_EQ(repo_->added.size(), 1u);
  const model::BackInfo& row = repo_->added[0];
  // The fake assigns no ids, so a positive one must come from the use case.
  EXPECT_GT(row.id, 0);
  EXPECT_EQ(row.name, "b1");
  // The tables are stored as a JSON array in the order requested, and a restore later reads this
  // text back.
  EXPECT_EQ(row.table_names, "[\"t_video\",\"t_tag\"]");
  EXPECT_EQ(row.table_num, 2);
  EXPECT_EQ(row.data_size, 2);
  EXPECT_EQ(row.bac_k_file_path, path);
  EXPECT_EQ(row.restore_time, 0);
  EXPECT_EQ(repo_->back_timed, (std::vector<std::vector<std::string>>{{"t_video", "t_tag"}}));

  struct stat st {};
  ASSERT_EQ(::stat(Folder().c_str(), &st), 0);
  // The mask drops the file type bits. Only the owner may enter the folder.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The fake writes through ofstream, which cannot set a mode, so 0600 is the work of the use
  // case.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(BackupsUseCaseTest, DataSizeIsTheFileInWholeKibibytes) {
  // The size is rounded down: 1023 bytes give 0, and 5000 / 1024 = 4.88 gives 4.
  const std::pair<size_t, int32_t> sizes[] = {{0, 0}, {1023, 0}, {1024, 1}, {2048, 2}, {5000, 4}};
  for (auto [bytes, kib] : sizes) {
    SCOPED_TRACE(bytes);
    repo_->dump_bytes = bytes;
    // Cleared so that added[0] is the row of this round. The files themselves pile up in one
    // folder, because the clock stands still.
    repo_->added.clear();
    ASSERT_FALSE(UseCase(Folder()).CreateBackups(ctx_, CreateReq("", {"t_tag"})));
    ASSERT_EQ(repo_->added.size(), 1u);
    EXPECT_EQ(repo_->added[0].data_size, kib);
  }
}

TEST_F(BackupsUseCaseTest, BackupsInOneSecondEachKeepAFileOfTheirOwn) {
  auto uc = UseCase(Folder());
  // Each dump gets its own length, so an overwritten file would show: the first must still be 1
  // byte long at the end.
  repo_->dump_bytes = 1;
  ASSERT_FALSE(uc.CreateBackups(ctx_, CreateReq("first", {"t_tag"})));
  repo_->dump_bytes = 2;
  ASSERT_FALSE(uc.CreateBackups(ctx_, CreateReq("second", {"t_tag"})));
  repo_->dump_bytes = 3;
  ASSERT_FALSE(uc.CreateBackups(ctx_, CreateReq("third", {"t_tag"})));

  // The first backup takes the plain name and the next ones add -2 and -3. The plain name sorts
  // last because '-' comes before '.'.
  EXPECT_EQ(FilesIn(Folder()),
            (std::vector<std::string>{"20240305060708-2.sql", "20240305060708-3.sql",
                                      "20240305060708.sql"}));
  EXPECT_EQ(std::filesystem::file_size(Folder() + "/20240305060708.sql"), 1u);
  EXPECT_EQ(repo_->added[1].bac_k_file_path, Folder() + "/20240305060708-2.sql");
  EXPECT_EQ(repo_->added[2].bac_k_file_path, Folder() + "/20240305060708-3.sql");
}

TEST_F(BackupsUseCaseTest, CreateRefusalsAndFailures) {
  // A code of 0 means the call must succeed. rows_added and dumped tell how far it got before it
  // stopped.
  struct Case {
    const char* name;
    std::function<void(FakeBackupsRepo&)> script;
    std::string folder;  // empty: the test folder's "sql"
    CreateBackupsCmd req;
    int code;
    std::string reason, message;
    size_t rows_added;
    bool dumped;
  };
  auto with_taken = [](FakeBackupsRepo& r) {
    model::BackInfo row;
    row.id = 5;
    row.name = "taken";
    r.rows.push_back(row);
  };
  // The cases fix the order of the steps: name, table list, folder, dump, row, back times. With a
  // taken name and no tables, the name error wins. An empty name matches any stored backup and so
  // counts as taken, while a lookup that fails counts as free. When only the back times fail, the
  // row already added stays.
  const Case cases[] = {
      {"name taken", with_taken, "", CreateReq("taken", {"t_tag"}), 400, "REQUEST_PARAMETER_ERROR",
       "备份名称已存在", 0, false},
      {"name checked before the table list", with_taken, "", CreateReq("taken", {}), 400,
       "REQUEST_PARAMETER_ERROR", "备份名称已存在", 0, false},
      {"empty name while any backup exists", with_taken, "", CreateReq("", {"t_tag"}), 400,
       "REQUEST_PARAMETER_ERROR", "备份名称已存在", 0, false},
      {"no tables", nullptr, "", CreateReq("b", {}), 400, "REQUEST_PARAMETER_ERROR",
       "请选择要备份的表", 0, false},
      {"failed name lookup counts as free", [](FakeBackupsRepo& r) { r.lookup_error = Failed(); },
       "", CreateReq("b", {"t_tag"}), 0, "", "", 1, true},
      {"folder cannot be made", nullptr, "/nonexistent-parent-lr/sql", CreateReq("b", {"t_tag"}),
       500, "DB_OPERATION_ERROR", "数据库操作错误", 0, false},
      {"empty folder setting", nullptr, "-", CreateReq("b", {"t_tag"}), 500, "DB_OPERATION_ERROR",
       "数据库操作错误", 0, false},
      {"dump fails", [](FakeBackupsRepo& r) { r.dump_error = Failed(); }, "",
       CreateReq("b", {"t_tag"}), 500, "SYSTEM_ERROR", "系统内部错误", 0, true},
      {"row cannot be stored", [](FakeBackupsRepo& r) { r.add_error = Failed(); }, "",
       CreateReq("b", {"t_tag"}), 500, "DB_OPERATION_ERROR", "数据库操作错误", 0, true},
      {"back times cannot be written", [](FakeBackupsRepo& r) { r.back_time_error = Failed(); }, "",
       CreateReq("b", {"t_tag"}), 500, "DB_OPERATION_ERROR", "数据库操作错误", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fake per case keeps scripts and records from leaking into the next one.
    repo_ = std::make_shared<FakeBackupsRepo>();
    // A nullptr script is an empty std::function, and calling it would throw.
    if (c.script) c.script(*repo_);
    // An empty string in the table already means the default folder, so "-" stands for a setting
    // that is really empty.
    const std::string folder = c.folder.empty() ? Folder() : c.folder == "-" ? "" : c.folder;
    Error e = UseCase(folder).CreateBackups(ctx_, c.req);
    if (c.code == 0) {
      EXPECT_FALSE(e) << e.message();
    } else {
      ExpectError(e, c.code, c.reason, c.message);
    }
    EXPECT_EQ(repo_->added.size(), c.rows_added);
    // A dump that fails still counts here, since the fake records the attempt first.
    EXPECT_EQ(!repo_->dumped.empty(), c.dumped);
  }
}

TEST_F(BackupsUseCaseTest, RestoreRunsOnlyTheCataloguedFileInsideTheDumpFolder) {
  // The files below need the folder, and no backup is created in this test that would make it.
  ASSERT_EQ(::mkdir(Folder().c_str(), 0700), 0);
  const std::string inside = Touch(Folder() + "/20240101000000.sql");
  const std::string outside = Touch(dir_.File("elsewhere.sql"));
  // The link's own path lies in the folder but its target does not, so comparing the stored text
  // alone would let it through.
  ASSERT_EQ(::symlink(outside.c_str(), (Folder() + "/link.sql").c_str()), 0);

  struct Case {
    const char* name;
    model::BackInfo row;
    std::function<void(FakeBackupsRepo&)> script;
    int64_t id;
    int code;
    std::string reason, message;
    std::string recovered;  // empty: nothing run
  };
  // What is run must be the resolved path: the entry stored with /../sql/ is recovered as the
  // plain inside path. A missing file, one outside, a link leading out and the folder itself all
  // get the same answer. The last two cases fail after the script has started, so they still
  // expect a recovered path.
  const Case cases[] = {
      {"inside the folder", Stored(7, inside), nullptr, 7, 0, "", "", inside},
      {"through a relative path with ..", Stored(7, Folder() + "/../sql/20240101000000.sql"),
       nullptr, 7, 0, "", "", inside},
      {"id 0 names no backup", Stored(7, inside), nullptr, 0, 500, "DB_OPERATION_ERROR",
       "数据库操作错误", ""},
      {"no such backup", Stored(7, inside), nullptr, 8, 500, "DB_OPERATION_ERROR", "数据库操作错误",
       ""},
      {"lookup fails", Stored(7, inside), [](FakeBackupsRepo& r) { r.lookup_error = Failed(); }, 7,
       500, "DB_OPERATION_ERROR", "数据库操作错误", ""},
      {"empty table list", Stored(7, inside, "[]"), nullptr, 7, 400, "REQUEST_PARAMETER_ERROR",
       "请选择要备份的表", ""},
      {"table list that is no JSON", Stored(7, inside, "t_tag"), nullptr, 7, 400,
       "REQUEST_PARAMETER_ERROR", "请选择要备份的表", ""},
      {"table list of numbers", Stored(7, inside, "[1]"), nullptr, 7, 400,
       "REQUEST_PARAMETER_ERROR", "请选择要备份的表", ""},
      {"file removed", Stored(7, Folder() + "/gone.sql"), nullptr, 7, 400,
       "REQUEST_PARAMETER_ERROR", "备份文件不存在", ""},
      {"file outside the folder", Stored(7, outside), nullptr, 7, 400, "REQUEST_PARAMETER_ERROR",
       "备份文件不存在", ""},
      {"escapes with ..", Stored(7, Folder() + "/../elsewhere.sql"), nullptr, 7, 400,
       "REQUEST_PARAMETER_ERROR", "备份文件不存在", ""},
      {"link leading out", Stored(7, Folder() + "/link.sql"), nullptr, 7, 400,
       "REQUEST_PARAMETER_ERROR", "备份文件不存在", ""},
      {"the folder itself", Stored(7, Folder()), nullptr, 7, 400, "REQUEST_PARAMETER_ERROR",
       "备份文件不存在", ""},
      {"script fails", Stored(7, inside), [](FakeBackupsRepo& r) { r.recover_error = Failed(); }, 7,
       500, "SYSTEM_ERROR", "系统错误，恢复备份失败", inside},
      {"restore time cannot be written", Stored(7, inside),
       [](FakeBackupsRepo& r) { r.update_error = Failed(); }, 7, 500, "DB_OPERATION_ERROR",
       "数据库操作错误", inside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    repo_ = std::make_shared<FakeBackupsRepo>();
    // Row 3 stands first, so a lookup that ignored the id would pick it instead of row 7.
    repo_->rows = {Stored(3, inside), c.row};
    if (c.script) c.script(*repo_);
    Error e = UseCase(Folder()).RestoreBackups(ctx_, RestoreReq(c.id));
    if (c.code == 0) {
      EXPECT_FALSE(e) << e.message();
      ASSERT_EQ(repo_->updated.size(), 1u);
      // The update carries just the id and the restore time. The name stays empty because the
      // repository leaves fields that are not given unchanged.
      EXPECT_EQ(repo_->updated[0].id, 7);
      EXPECT_EQ(repo_->updated[0].restore_time, UnixOf(FixedTime()));
      EXPECT_TRUE(repo_->updated[0].name.empty());
    } else {
      ExpectError(e, c.code, c.reason, c.message);
    }
    if (c.recovered.empty()) {
      EXPECT_TRUE(repo_->recovered.empty());
    } else {
      EXPECT_EQ(repo_->recovered, std::vector<std::string>{c.recovered});
    }
    // Id 0 would match any row in the lookup, here row 3, so it has to be refused before the
    // repository is asked.
    if (c.id == 0) {
      EXPECT_EQ(repo_->lookups, 0);
    }
  }
}

TEST_F(BackupsUseCaseTest, ListsMapTheCatalogueRows) {
  repo_->tables = {{.id = 1, .tables_name = "t_video", .table_desc = "视频表", .back_time = 9},
                   {.id = 2, .tables_name = "t_tag", .table_desc = "标签表", .back_time = 0}};
  auto tables = UseCase(Folder()).GetTableInfoList(ctx_, 0, 0);
  ASSERT_TRUE(tables.ok());
  ASSERT_EQ(tables->tables.size(), 2u);
  EXPECT_EQ(tables->tables[0].table.tables_name, "t_video");
  EXPECT_EQ(tables->tables[0].table.table_desc, "视频表");
  EXPECT_EQ(tables->tables[0].rows, 7);  // the fake counts the name's letters
  EXPECT_EQ(tables->tables[0].table.back_time, 9);
  EXPECT_EQ(tables->tables[1].rows, 5);
  // The total is passed on from the repository, not taken from the two rows returned.
  EXPECT_EQ(tables->total, 35);

  repo_->rows = {{.id = 4,
                  .name = "b",
                  .table_names = "[]",
                  .table_num = 2,
                  .data_size = 3,
                  .bac_k_file_path = "p",
                  .created_at = 100,
                  .restore_time = 200}};
  auto backups = UseCase(Folder()).GetBackInfoList(ctx_, 0, 0);
  ASSERT_TRUE(backups.ok());
  ASSERT_EQ(backups->rows.size(), 1u);
  const model::BackInfo& b = backups->rows[0];
  EXPECT_EQ(b.id, 4);
  EXPECT_EQ(b.name, "b");
  EXPECT_EQ(b.table_num, 2);
  EXPECT_EQ(b.data_size, 3);
  EXPECT_EQ(b.created_at, 100);
  EXPECT_EQ(b.restore_time, 200);
  // One row plus the 10 the fake adds.
  EXPECT_EQ(backups->total, 11);

  // The same scripted error serves both lists, and both must answer it with the general database
  // error.
  repo_->list_error = Failed();
  auto failed = UseCase(Folder()).GetTableInfoList(ctx_, 0, 0);
  ASSERT_FALSE(failed.ok());
  ExpectError(failed.error(), 500, "DB_OPERATION_ERROR", "数据库操作错误");
  auto failed2 = UseCase(Folder()).GetBackInfoList(ctx_, 0, 0);
  ASSERT_FALSE(failed2.ok());
  ExpectError(failed2.error(), 500, "DB_OPERATION_ERROR", "数据库操作错误");
}

TEST_F(BackupsUseCaseTest, DeletesPassTheIdsAndAnswerDatabaseFailures) {
  const int64_t one = 12;
  const std::vector<int64_t> many = {1, 2};
  // One use case serves the whole test: it shares the fake, so the error scripted further down
  // reaches it as well.
  auto uc = UseCase(Folder());
  EXPECT_FALSE(uc.DeleteBackInfo(ctx_, one));
  EXPECT_FALSE(uc.BatchDeleteBackInfo(ctx_, many));
  EXPECT_EQ(repo_->deleted, std::vector<int64_t>{12});
  EXPECT_EQ(repo_->batch_deleted, (std::vector<std::vector<int64_t>>{{1, 2}}));

  // Set only after the recorded ids are compared, because the failing calls below record theirs
  // too.
  repo_->delete_error = Failed();
  ExpectError(uc.DeleteBackInfo(ctx_, one), 500, "DB_OPERATION_ERROR", "数据库操作错误");
  ExpectError(uc.BatchDeleteBackInfo(ctx_, many), 500, "DB_OPERATION_ERROR", "数据库操作错误");
}

}  // namespace
}  // namespace lr::biz
