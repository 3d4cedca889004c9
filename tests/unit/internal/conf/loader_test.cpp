/*
 * Runs Load over scratch files and folders and checks the decoded Bootstrap or the text of the
 * failure. Nearly all behaviour is a table of LoadCase rows driven by one parameterized test,
 * which writes the row's files, loads the target and then either looks for the error text or calls
 * the row's check. The rows cover key spelling, conversions between YAML kinds, nulls,
 * placeholders, file extensions and the merging of a folder. A separate test captures stderr to
 * see what a parse failure prints.
 */
#include "internal/conf/loader.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/unit/internal/conf/temp_folder.h"

namespace lr::conf {
namespace {

using lumenreel::conf::Bootstrap;
using Files = std::vector<std::pair<std::string, std::string>>;

// One row of the table. A row sets either error or check: with an error text the test returns
// before check is looked at, so failing rows pass nullptr.
struct LoadCase {
  std::string name;
  // Pairs of file name and text, written in this order. A name may contain folders, such as
  // sub.yaml/inner.yaml, because TempFolder::Write creates the parents.
  Files files;
  // File to load; empty loads the whole folder.
  std::string target;
  // Expected part of the failure's text; empty means the load must succeed.
  std::string error;
  std::function<void(const Bootstrap&)> check;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) {
  *os << c.name;
}

class ConfLoadTest : public ::testing::TestWithParam<LoadCase> {};

// The folder is a local of the test, so each row starts from an empty one and no file of another
// row can be picked up when the whole folder is loaded.
TEST_P(ConfLoadTest, Decodes) {
  const LoadCase& c = GetParam();
  testing::TempFolder dir;
  for (const auto& [name, text] : c.files) dir.Write(name, text);
  const std::string path =
      c.target.empty() ? dir.path().string() : (dir.path() / c.target).string();

  auto loaded = Load(path);
  if (!c.error.empty()) {
    // ASSERT rather than EXPECT, because the next line reads the error, which a successful load
    // does not have.
    ASSERT_FALSE(loaded.ok()) << "expected a failure containing: " << c.error;
    EXPECT_NE(loaded.error().message().find(c.error), std::string::npos)
        << loaded.error().message();
    // Ends a failing row here; the assertion below demands success.
    return;
  }
  ASSERT_TRUE(loaded.ok()) << loaded.error().message();
  if (c.check) c.check(*loaded);
}

// A raw string, so the quotes and the indentation reach the YAML parser as written. The text
// begins right after the opening parenthesis, which keeps a blank line from the start of the file.
const char kFullConfig[] = R"(srv_configure: "gw-envelope"
server:
  http:
    addr: 0.0.0.0:8000
    timeout: 3
  grpc:
    network: tcp
    addr: 0.0.0.0:9000
  static: share/static
data:
  database:
    host: 127.0.0.1
    port: 5432
    user: lr
    password: "123"
    dbName: ./data/main.db
    sslMode: disable
    maxIdleConns: 5
    maxOpenConns: 20
    connMaxLifetime: 60
    logLevel: Info
    dbType: sqlite
  back_db:
    dbName: ./data/back.db
  redis:
    address: 127.0.0.1:6379
    password: secret
    db: 2
  sql_path: ./data/sql
log:
  level: debug
  path: ./logs
  sizeMB: 10
  maxAge: 7
  compress: true
  isPrintConsole: false
  printCaller: true
)";

// The last argument turns each row's name into the test's name, so names must be unique and hold
// only letters, digits and underscores. A new row needs nothing else to be run.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfLoadTest,
    ::testing::Values(
        LoadCase{"FullFileWithUnusedSectionsFilled",
                 {{"config.yaml", kFullConfig}},
                 "config.yaml",
                 "",
                 [](const Bootstrap& b) {
                   EXPECT_EQ(b.srv_configure(), "gw-envelope");
                   EXPECT_EQ(b.server().http().addr(), "0.0.0.0:8000");
                   EXPECT_EQ(b.server().http().timeout(), 3);
                   EXPECT_EQ(b.server().grpc().addr(), "0.0.0.0:9000");
                   // static is a C++ keyword, hence the underscore after the accessor's name; the
                   // YAML key remains static.
                   EXPECT_EQ(b.server().static_(), "share/static");
                   EXPECT_EQ(b.data().database().port(), 5432);
                   // The quotes in the file make this a text. The same digits without quotes are
                   // refused, as BarePasswordNumberFails shows.
                   EXPECT_EQ(b.data().database().password(), "123");
                   // Accessors are all lower case whatever the key looks like. The file must say
                   // dbName; a key spelt dbname is passed over.
                   EXPECT_EQ(b.data().database().dbname(), "./data/main.db");
                   EXPECT_EQ(b.data().database().connmaxlifetime(), 60);
                   EXPECT_EQ(b.data().database().dbtype(), "sqlite");
                   EXPECT_EQ(b.data().back_db().dbname(), "./data/back.db");
                   EXPECT_EQ(b.data().redis().db(), 2);
                   EXPECT_EQ(b.data().sql_path(), "./data/sql");
                   EXPECT_EQ(b.log().level(), "debug");
                   EXPECT_EQ(b.log().sizemb(), 10);
                   EXPECT_TRUE(b.log().compress());
                 }},
        LoadCase{
            "CamelCaseKeys",
            {{"c.yaml", "srvConfigure: x\ndata:\n  backDb:\n    dbName: b.db\n  sqlPath: dumps\n"}},
            "c.yaml",
            "",
            [](const Bootstrap& b) {
              // Fields declared with underscores also accept the camel case spelling, so
              // srvConfigure fills the same field as srv_configure in the full file.
              EXPECT_EQ(b.srv_configure(), "x");
              EXPECT_EQ(b.data().back_db().dbname(), "b.db");
              EXPECT_EQ(b.data().sql_path(), "dumps");
            }},
        LoadCase{"KeysMatchLetterCaseExactly",
                 {{"c.yaml", "SrvConfigure: x\nServer:\n  http:\n    addr: :1\n"}},
                 "c.yaml",
                 "",
                 [](const Bootstrap& b) {
                   // A wrong capital is not an error: SrvConfigure is treated like an undeclared
                   // key, and the field keeps its empty default.
                   EXPECT_EQ(b.srv_configure(), "");
                   EXPECT_FALSE(b.has_server());
                 }},
        LoadCase{"QuotedAndOtherIntegerForms",
                 {{"c.yaml",
                   "server:\n  http:\n    timeout: \"5\"\ndata:\n  database:\n    port: 0x10\n"
                   "    maxIdleConns: +007\n    maxOpenConns: 0o17\n    connMaxLifetime: 2.0\n"}},
                 "c.yaml",
                 "",
                 [](const Bootstrap& b) {
                   // An integer field accepts a quoted number. The reverse does not hold: a text
                   // field refuses a bare one.
                   EXPECT_EQ(b.server().http().timeout(), 5);
                   // Hexadecimal: 0x10 is 1 * 16 + 0 = 16.
                   EXPECT_EQ(b.data().database().port(), 16);
                   // A plus sign and leading zeros are allowed, so +007 reads as 7.
                   EXPECT_EQ(b.data().database().maxidleconns(), 7);
                   // Octal with the 0o prefix: 1 * 8 + 7 = 15.
                   EXPECT_EQ(b.data().database().maxopenconns(), 15);
                   // 2.0 has no fractional part and counts as an integer, while the 5.5 of
                   // FractionForIntegerFails is refused.
                   EXPECT_EQ(b.data().database().connmaxlifetime(), 2);
                 }},
        LoadCase{"PlainScalarsThatLookLikeOtherKindsButAreTexts",
                 {{"c.yaml",
                   "data:\n  database:\n    host: 1.2.3.4\n    user: \"null\"\n"
                   "    password: '007'\n    sslMode: yes\n    dbName: \"true\"\n"}},
                 "c.yaml",
                 "",
                 [](const Bootstrap& b) {
                   // Several dots keep this from being a number, so an address needs no quotes in
                   // a text field.
                   EXPECT_EQ(b.data().database().host(), "1.2.3.4");
                   // Quoted, null is a four-letter text and not an absent value.
                   EXPECT_EQ(b.data().database().user(), "null");
                   // The leading zeros survive because the quoted value is never read as a number.
                   EXPECT_EQ(b.data().database().password(), "007");
                   // A bare yes stays text and is not taken for a boolean; a bare true in a text
                   // field fails the load instead.
                   EXPECT_EQ(b.data().database().sslmode(), "yes");
                   EXPECT_EQ(b.data().database().dbname(), "true");
                 }},
        LoadCase{"NullLeavesSectionsAndFieldsAbsent",
                 {{"c.yaml", "server:\ndata:\n  database: ~\n  sql_path: null\nlog: {}\n"}},
                 "c.yaml",
                 "",
                 [](const Bootstrap& b) {
                   // A key with nothing after it is null, and null leaves the section unset
                   // instead of creating an empty one.
                   EXPECT_FALSE(b.has_server());
                   // data is a mapping, so it is present even though both of its values are null.
                   EXPECT_TRUE(b.has_data());
                   EXPECT_FALSE(b.data().has_database());
                   EXPECT_EQ(b.data().sql_path(), "");
                   // An empty mapping is enough to create the section, unlike null.
                   EXPECT_TRUE(b.has_log());
                 }},
        LoadCase{"BarePasswordNumberFails",
                 {{"c.yaml", "data:\n  database:\n    password: 123\n"}},
                 "c.yaml",
                 "password",
                 nullptr},
        LoadCase{"BooleanForTextFails",
                 {{"c.yaml", "server:\n  static: true\n"}},
                 "c.yaml",
                 "static",
                 nullptr},
        LoadCase{"TextForBooleanFails",
                 {{"c.yaml", "log:\n  compress: \"true\"\n"}},
                 "c.yaml",
                 "(log.compress)",
                 nullptr},
        LoadCase{"WordForIntegerFails",
                 {{"c.yaml", "server:\n  http:\n    timeout: abc\n"}},
                 "c.yaml",
                 "timeout",
                 nullptr},
        LoadCase{"FractionForIntegerFails",
                 {{"c.yaml", "server:\n  http:\n    timeout: 5.5\n"}},
                 "c.yaml",
                 "timeout",
                 nullptr},
        LoadCase{"ListForSectionFails",
                 {{"c.yaml", "server:\n  - a\n  - b\n"}},
                 "c.yaml",
                 "server",
                 nullptr},
        LoadCase{"WrongKindInIgnoredSectionFails",
                 {{"c.yaml", "log:\n  sizeMB: big\n"}},
                 "c.yaml",
                 "sizeMB",
                 nullptr},
        LoadCase{"MisspeltAndUndeclaredKeysIgnored",
                 {{"c.yaml",
                   "extra: [1, 2]\ndata:\n  database:\n    dbname: x.db\n    dbType: mysql\n"
                   "    unknown: {a: 1}\n"}},
                 "c.yaml",
                 "",
                 [](const Bootstrap& b) {
                   // dbname differs from the declared dbName in one letter's case and is skipped
                   // silently. The keys beside it are still decoded, as dbType shows.
                   EXPECT_EQ(b.data().database().dbname(), "");
                   EXPECT_EQ(b.data().database().dbtype(), "mysql");
                 }},
        LoadCase{"BackDbWithOnlyDbName",
                 {{"c.yaml", "data:\n  back_db:\n    dbName: ./back.db\n"}},
                 "c.yaml",
                 "",
                 [](const Bootstrap& b) {
                   EXPECT_TRUE(b.data().has_back_db());
                   EXPECT_EQ(b.data().back_db().dbname(), "./back.db");
                   // The loader adds no database kind of its own; a field missing from the file
                   // stays empty for the reader to deal with.
                   EXPECT_EQ(b.data().back_db().dbtype(), "");
                 }},
        LoadCase{"Placeholders",
                 {{"c.yaml",
                   "server:\n  http:\n    addr: \":${ports.http}\"\n    timeout: ${ports.none:7}\n"
                   "  static: \"${missing.key}\"\n"
                   "ports:\n  http: 8000\n  list: [\"${data.database.dbName}\"]\n"
                   "data:\n  database:\n    dbName: main.db\n    host: ${data.sql_path}\n"
                   "    user: ${data.database.user:loop}\n"
                   "  sql_path: \"${data.database.dbName}/dumps\"\n"
                   "log:\n  level: ${nothing:}\n  path: ${ports.list}\n"}},
                 "c.yaml",
                 "",
                 [](const Bootstrap& b) {
                   // The placeholder sits inside a longer text: the colon before it is kept and
                   // the number 8000 is inserted as text.
                   EXPECT_EQ(b.server().http().addr(), ":8000");
                   // ports.none does not exist, so the part after the colon is used. Replacement
                   // comes before decoding, which lets the text 7 fill an integer field.
                   EXPECT_EQ(b.server().http().timeout(), 7);
                   // An unknown key without a default gives an empty text; the load does not fail.
                   EXPECT_EQ(b.server().static_(), "");
                   EXPECT_EQ(b.data().sql_path(), "main.db/dumps");
                   // A referenced text has its own placeholders replaced.
                   EXPECT_EQ(b.data().database().host(), "main.db/dumps");
                   // A key that names itself falls back to its default.
                   EXPECT_EQ(b.data().database().user(), "loop");
                   // A colon with nothing after it is a valid, empty default.
                   EXPECT_EQ(b.log().level(), "");
                   // A reference to a list yields the list as JSON text, with the placeholder in
                   // its item already replaced by main.db.
                   EXPECT_EQ(b.log().path(), "[\"main.db\"]");
                 }},
        LoadCase{"YmlExtensionRefused",
                 {{"config.yml", "srv_configure: x\n"}},
                 "config.yml",
                 "unsupported key: config.yml format: yml",
                 nullptr},
        LoadCase{"OtherExtensionRefused",
                 {{"config.toml", "srv_configure = 1\n"}},
                 "config.toml",
                 "unsupported key: config.toml format: toml",
                 nullptr},
        LoadCase{"JsonFile",
                 {{"config.json",
                   R"({"srvConfigure": "x", "server": {"http": {"timeout": "4"}}, "z": null})"}},
                 "config.json",
                 "",
                 [](const Bootstrap& b) {
                   // JSON goes by the same rules as YAML: camel case keys match, the quoted 4
                   // below fills an integer, and the null under the undeclared z is ignored.
                   EXPECT_EQ(b.srv_configure(), "x");
                   EXPECT_EQ(b.server().http().timeout(), 4);
                 }},
        LoadCase{"FolderLaterFileWins",
                 {{"b.yaml", "server:\n  http:\n    addr: :2\n"},
                  {"a.yaml",
                   "srv_configure: first\nserver:\n  http:\n    addr: :1\n    timeout: 9\n"
                   "data:\n  sql_path: keep\n"},
                  {".hidden.yaml", "srv_configure: hidden\n"},
                  {"sub.yaml/inner.yaml", "srv_configure: nested\n"}},
                 "",
                 "",
                 [](const Bootstrap& b) {
                   // sub.yaml is a folder despite its name and is not entered. Its inner file
                   // would otherwise set this to nested.
                   EXPECT_EQ(b.srv_configure(), "first");
                   // a.yaml is applied before b.yaml although it is written after it, so the order
                   // of writing does not decide which value wins.
                   EXPECT_EQ(b.server().http().addr(), ":2");
                   // Files are merged key by key. b.yaml has its own http section without a
                   // timeout, and the 9 from a.yaml survives beside the new addr.
                   EXPECT_EQ(b.server().http().timeout(), 9);
                   EXPECT_EQ(b.data().sql_path(), "keep");
                 }},
        LoadCase{"FolderWithRefusedExtension",
                 {{"a.yaml", "srv_configure: x\n"}, {"notes.txt", "hello"}},
                 "",
                 "unsupported key: notes.txt format: txt",
                 nullptr},
        LoadCase{"EmptyFolderAndEmptyFile",
                 {{"empty.yaml", ""}},
                 "",
                 "",
                 [](const Bootstrap& b) { EXPECT_FALSE(b.has_server()); }},
        LoadCase{"MissingPath", {}, "absent.yaml", "absent.yaml", nullptr},
        LoadCase{"RootNotAMapping", {{"c.yaml", "- a\n- b\n"}}, "c.yaml", "mapping", nullptr},
        LoadCase{"DuplicateKey",
                 {{"c.yaml", "srv_configure: a\nsrv_configure: b\n"}},
                 "c.yaml",
                 "already defined",
                 nullptr}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

// The password stands before the line that breaks the parse, so a report quoting the document
// would reveal it. The report may carry the error and the file's name but not the content.
TEST(ConfLoadParseFailureTest, ReportsOnStderrWithoutEchoingTheDocument) {
  testing::TempFolder dir;
  const std::string path =
      dir.Write("bad.yaml", "data:\n  database:\n    password: \"s3cr3t-pw\"\n  : [unclosed\n");

  ::testing::internal::CaptureStderr();
  // Only Load runs between the start and the end of the capture, so the text compared below is
  // what Load printed.
  auto loaded = Load(path);
  const std::string err = ::testing::internal::GetCapturedStderr();

  ASSERT_FALSE(loaded.ok());
  EXPECT_FALSE(loaded.error().message().empty());
  // Searching backwards from position 0 can match only at the start, which makes this a test for a
  // prefix. It also ties the printed text to the returned message.
  EXPECT_EQ(err.rfind("Failed to config decode error: " + loaded.error().message(), 0), 0u) << err;
  // The report names the file without its folder.
  EXPECT_NE(err.find(" key: bad.yaml value: "), std::string::npos) << err;
  EXPECT_EQ(err.find("s3cr3t-pw"), std::string::npos) << err;
}

}  // namespace
}  // namespace lr::conf
