// The online upgrade against a fake release service: what is unpacked, what is refused, and
// that nothing lands outside the working folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "common/log/log.h"
#include "internal/biz/upgrade_usecase.h"
#include "internal/global/platform_state.h"
#include "lumenreel/v1/system/system.pb.h"
#include "tests/support/fake_http/fake_http_server.h"
#include "tests/unit/common/db/temp_folder.h"

namespace lr::upgradetest {
namespace {

namespace fs = std::filesystem;

// One member of a test archive. The mode holds the file type as well as the permissions: 0100644
// is a regular file, while 0120777 is a symbolic link whose body is the link target.
struct Entry {
  std::string name;
  std::string body;
  uint32_t mode = 0100644;
};

// A file that cannot be opened gives an empty string, so comparing with non-empty text also proves
// that the file exists. Binary mode keeps archive bytes unchanged.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

using lr::testing::FakeHttpServer;

// The fake is set up and searched by this path alone; the actual request target also carries a
// query string.
constexpr const char* kReleasePath = "/v1/server/release";

// A release service answering every download with status and body; a held one answers only once
// released. Liveness probes of the address get the fake's 404, which counts as an answer.
std::unique_ptr<FakeHttpServer> ReleaseService(int status, std::string body, bool hold = false,
                                               bool announce_length = true) {
  auto gw = std::make_unique<FakeHttpServer>();
  lr::testing::Reply reply(status, std::move(body));
  reply.WithHeader("Content-Type", "application/zip");
  if (hold) reply.Held();
  // Without an announced length the client can learn the size only by reading the body, which is
  // the harder case for the download cap.
  if (!announce_length) reply.WithoutLength();
  gw->On("GET", kReleasePath, reply);
  return gw;
}

// Log lines can arrive from the upgrade task while the test reads them, so each access to the list
// takes the mutex.
struct CapturedLog {
  std::mutex mu;
  std::vector<std::string> lines;
};
// Allocated once and never freed, so a line logged while static objects are being destroyed still
// finds a live list.
CapturedLog& Captured() {
  static auto* log = new CapturedLog();
  return *log;
}

// Each test gets a temporary folder with the working folder one level below its top, so whatever
// escapes from the working folder lands where the test can see it. OnlineUpgrade only starts a
// task: WaitForTask has to return before files, logs or exits are checked.
class UpgradeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      // The list is shared by the whole process, so lines of an earlier test must go. The inner
      // block releases the mutex before the logger starts, because the console hook takes the same
      // one.
      std::lock_guard<std::mutex> lock(Captured().mu);
      Captured().lines.clear();
    }
    lr::log::Config log;
    log.log_path = dir_.File("logs/log");
    log.console = [](std::string_view line) {
      std::lock_guard<std::mutex> lock(Captured().mu);
      // The hook receives only a view, so the text is copied into a string that the list owns.
      Captured().lines.emplace_back(line);
    };
    ASSERT_FALSE(lr::log::InitLoggerWith(std::move(log)));
    work_ = dir_.path() / "work";
    // The upgrade does not create the archive folder itself; a later test removes it and expects
    // the save to fail.
    fs::create_directories(work_ / "share/upgrade");
    state_->SetVersion("1.1.0");
    Offer("1.2.0", 10200);
  }

  // Installs a whole new content object in place of the former one. The notes are built from the
  // name, which lets a test predict them: "1.2.0" gives "notes of 1.2.0".
  void Offer(const std::string& name, int32_t code) {
    auto c = std::make_shared<global::CmsConnectContent>();
    c->version = global::ServerVersion{name, code, "", "notes of " + name};
    state_->SetCmsConnectContent(c);
  }

  // Builds the archive on disk and returns its bytes. Each call uses the same path, and
  // ZIP_TRUNCATE drops what the previous call left there.
  std::string Zip(const std::vector<Entry>& entries) {
    const std::string path = dir_.File("made.zip");
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    EXPECT_NE(z, nullptr);
    for (const Entry& e : entries) {
      // The last argument, 0, leaves the buffer with the caller. libzip reads it only when the
      // archive is closed, so the entries must stay alive until then.
      zip_source_t* src = zip_source_buffer(z, e.body.data(), e.body.size(), 0);
      zip_int64_t idx = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
      EXPECT_GE(idx, 0) << e.name;
      // For entries marked as Unix, the upper 16 bits of the external attributes hold the file
      // mode, hence the shift. Without this call the link and permission tests would have nothing
      // to act on.
      zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(idx), 0, ZIP_OPSYS_UNIX,
                                       e.mode << 16);
    }
    // The archive is written here, so its bytes can be read only after a successful close.
    EXPECT_EQ(zip_close(z), 0);
    return ReadFile(path);
  }

  // Gives a fresh use case with a default cap of 1 MiB (1 << 20 = 1048576 bytes). The exit hook
  // counts instead of ending the process, which would take the test run with it.
  std::unique_ptr<biz::UpgradeUseCase> UseCase(int64_t max_download_bytes = int64_t{1} << 20) {
    biz::UpgradeSettings s;
    s.work_dir = work_.string();
    s.max_download_bytes = max_download_bytes;
    s.exit = [this] { ++exits_; };
    return std::make_unique<biz::UpgradeUseCase>(state_, std::move(s));
  }

  static bool Logged(const std::string& fragment) {
    std::lock_guard<std::mutex> lock(Captured().mu);
    for (const auto& l : Captured().lines) {
      if (l.find(fragment) != std::string::npos) return true;
    }
    return false;
  }

  // The running version, the offer and the webmaster gateways the use case reads.
  std::shared_ptr<global::PlatformState> state_ = std::make_shared<global::PlatformState>();
  lr::testing::TempFolder dir_;
  fs::path work_;
  // Atomic because the hook belongs to the upgrade task while the test body reads the number.
  std::atomic<int> exits_{0};
};

// The offered name stays 1.2.0 throughout, so the code alone decides. On the scale used here,
// where 1.2.0 is 10200, the running 1.1.0 is 10100: an equal code is not newer, and neither is
// 900.
TEST_F(UpgradeTest, VersionInfoShowsOnlyANewerCode) {
  struct Case {
    bool offered;
    int32_t code;
    std::string want_new;
  } cases[] = {{false, 0, ""}, {true, 10200, "1.2.0"}, {true, 10100, ""}, {true, 900, ""}};
  auto uc = UseCase();
  for (const Case& c : cases) {
    if (c.offered) {
      Offer("1.2.0", c.code);
    } else {
      state_->SetCmsConnectContent(nullptr);
    }
    auto res = uc->GetUpgradeVisonInfo(Ctx());
    EXPECT_EQ(res.version, "1.1.0");
    EXPECT_EQ(res.new_version, c.want_new) << c.code;
    EXPECT_EQ(res.update_content, c.want_new.empty() ? "" : "notes of 1.2.0") << c.code;
  }
}

// Each case takes away one precondition. The second offers a higher code under the running name
// and is still refused, so starting an upgrade compares names, unlike the version display.
TEST_F(UpgradeTest, RefusalsBeforeAnyTask) {
  auto gw = ReleaseService(200, Zip({{"a.txt", "A"}}));
  struct Case {
    std::string name;  // empty: no offer at all
    bool gateway;
    std::string want;
  } cases[] = {
      {"", true, "未获取到升级版本信息"},
      {"1.1.0", true, "当前版本已是最新版本"},
      {"1.2.0", false, "未获取到主站地址"},
  };
  auto uc = UseCase();
  for (const Case& c : cases) {
    if (c.name.empty()) {
      state_->SetCmsConnectContent(nullptr);
    } else {
      Offer(c.name, 10200);
    }
    state_->SetSrvStationMasterGatewayAddrs(c.gateway ? std::vector<std::string>{gw->Address()}
                                                      : std::vector<std::string>{});
    auto res = uc->OnlineUpgrade(Ctx());
    ASSERT_FALSE(res.ok()) << c.want;
    EXPECT_EQ(res.code(), 500);
    EXPECT_EQ(res.reason(), "SYSTEM_ERROR");
    EXPECT_EQ(res.message(), c.want);
  }
  // Waiting must also return when no task was started. The unfiltered request list then shows that
  // the gateway was not even probed.
  uc->WaitForTask();
  EXPECT_TRUE(gw->Requests().empty());
  EXPECT_EQ(exits_, 0);
}

TEST_F(UpgradeTest, AnOfferedReleaseIsDownloadedUnpackedAndEndsTheProcess) {
  Offer("1.0.9", 10009);  // another name is enough, whatever its code
  auto gw = ReleaseService(200, Zip({{"bin/new.txt", "new"}, {"top.txt", "top"}}));
  fs::create_directories(work_ / "bin");
  state_->SetSrvStationMasterGatewayAddrs({gw->Address()});
  auto uc = UseCase();
  ASSERT_TRUE(uc->OnlineUpgrade(Ctx()).ok());
  uc->WaitForTask();
  // Filtering by method and path leaves out the liveness probes, which would otherwise add to the
  // number.
  auto downloads = gw->Requests("GET", kReleasePath);
  ASSERT_EQ(downloads.size(), 1u);
  EXPECT_EQ(downloads[0].target, "/v1/server/release?server_type=cms");
  // The downloaded archive stays after unpacking, named after the offered version and without a
  // file extension.
  EXPECT_TRUE(fs::exists(work_ / "share/upgrade/lumenreel_v1.0.9"));
  EXPECT_EQ(ReadFile(work_ / "bin/new.txt"), "new");
  EXPECT_EQ(ReadFile(work_ / "top.txt"), "top");
  EXPECT_EQ(exits_, 1);
  EXPECT_TRUE(Logged("start online upgrade, version:1.0.9"));
}

// OnlineUpgrade returns success in each case, because the download and unpacking fail later,
// inside the task. The failure can be seen only in the log and in the missing files.
TEST_F(UpgradeTest, BadReleasesAreRefusedAndWriteNothingOutside) {
  struct Case {
    std::string label;
    int status;
    std::string body;  // filled below for the archives
    std::string want_log;
  };
  // The escaping entries all aim at escaped.txt beside the working folder. For
  // "share/../../escaped.txt" the first step back reaches the working folder and the second leaves
  // it, so checking only the start of a name would not be enough.
  std::vector<Case> cases = {
      {"dot-dot entry", 200, Zip({{"../escaped.txt", "x"}}), "解压压缩包失败"},
      {"link entry", 200, Zip({{"link", "../escaped.txt", 0120777}}), "解压压缩包失败"},
      {"absolute entry", 200, Zip({{(dir_.path() / "escaped.txt").string(), "x"}}),
       "解压压缩包失败"},
      {"dot-dot inside a folder", 200, Zip({{"share/../../escaped.txt", "x"}}), "解压压缩包失败"},
      {"not a zip", 200, "<html>error page</html>", "解压压缩包失败"},
      {"not found", 404, Zip({{"a.txt", "A"}}), "upgrade package download fail"},
      {"server error", 500, Zip({{"a.txt", "A"}}), "upgrade package download fail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto gw = ReleaseService(c.status, c.body);
    state_->SetSrvStationMasterGatewayAddrs({gw->Address()});
    auto uc = UseCase();
    ASSERT_TRUE(uc->OnlineUpgrade(Ctx()).ok());
    uc->WaitForTask();
    EXPECT_TRUE(Logged(c.want_log));
    EXPECT_FALSE(fs::exists(dir_.path() / "escaped.txt"));
    EXPECT_FALSE(fs::exists(work_ / "link"));
    EXPECT_FALSE(fs::exists(work_ / "a.txt"));
    // A refused status saves no archive.
    EXPECT_EQ(fs::exists(work_ / "share/upgrade/lumenreel_v1.2.0"), c.status == 200);
    // Removed so that the next case starts without an archive; otherwise the check after a refused
    // status would find this one.
    fs::remove(work_ / "share/upgrade/lumenreel_v1.2.0");
    EXPECT_EQ(exits_, 0);
  }
}

// The offered name becomes part of the archive's file name, so a slash or backslash in it could
// turn the name into a path. Such an offer still starts a task, and the task ends without
// unpacking or exiting.
TEST_F(UpgradeTest, NamesWithSeparatorsAndAMissingFolderSaveNothing) {
  auto gw = ReleaseService(200, Zip({{"a.txt", "A"}}));
  state_->SetSrvStationMasterGatewayAddrs({gw->Address()});
  for (const std::string name : {"../../x", "a\\b"}) {
    Offer(name, 10200);
    auto uc = UseCase();
    ASSERT_TRUE(uc->OnlineUpgrade(Ctx()).ok());
    uc->WaitForTask();
  }
  Offer("1.2.0", 10200);
  fs::remove_all(work_ / "share/upgrade");
  auto uc = UseCase();
  ASSERT_TRUE(uc->OnlineUpgrade(Ctx()).ok());
  uc->WaitForTask();
  EXPECT_TRUE(Logged("save upgrade package err"));
  EXPECT_FALSE(fs::exists(work_ / "a.txt"));
  EXPECT_FALSE(fs::exists(dir_.path() / "x"));
  EXPECT_EQ(exits_, 0);
}

// Only the finished archive is left in the archive folder, whatever became of the download.
std::vector<std::string> ArchiveFolder(const fs::path& work) {
  std::vector<std::string> names;
  // Listing the folder, instead of asking for one name, also reveals partial files under other
  // names. The iterator throws if the folder is missing.
  for (const auto& e : fs::directory_iterator(work / "share/upgrade")) {
    names.push_back(e.path().filename().string());
  }
  return names;
}

// Bytes that do not compress, so an archive holding them is as large as they are.
std::string Noise(size_t n) {
  std::string out(n, '\0');
  // A xorshift generator with a fixed start value, so each run gets the same bytes. The start must
  // not be zero, since shifts and exclusive-ors of zero stay zero.
  uint32_t x = 2463534242u;
  for (char& c : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x & 0xff);
  }
  return out;
}

TEST_F(UpgradeTest, AReleaseAboveTheCapFailsTheDownloadAndTheNextOneStillRuns) {
  const std::string content = Noise(64 * 1024);
  const std::string big = Zip({{"big.txt", content}});
  // Makes sure the archive really exceeds its 65536 bytes of content, and so lies far above the
  // 4096-byte cap used below.
  ASSERT_GT(big.size(), content.size());
  struct Case {
    const char* label;
    bool announce_length;
  } cases[] = {{"announced length", true}, {"length only known at the end", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    {
      // Cleared for each case, so the second cannot pass on the messages of the first.
      std::lock_guard<std::mutex> lock(Captured().mu);
      Captured().lines.clear();
    }
    auto gw = ReleaseService(200, big, /*hold=*/false, c.announce_length);
    state_->SetSrvStationMasterGatewayAddrs({gw->Address()});
    auto uc = UseCase(4096);
    ASSERT_TRUE(uc->OnlineUpgrade(Ctx()).ok());
    uc->WaitForTask();
    EXPECT_TRUE(Logged("upgrade package download fail"));
    EXPECT_TRUE(Logged("the release is larger than the cap of 4096 bytes"));
    EXPECT_TRUE(ArchiveFolder(work_).empty());
    EXPECT_FALSE(fs::exists(work_ / "big.txt"));
    EXPECT_EQ(exits_, 0);
  }
  // A release within the cap goes through afterwards, streamed whole whatever the framing.
  for (bool announce : {false, true}) {
    auto gw = ReleaseService(200, big, /*hold=*/false, announce);
    state_->SetSrvStationMasterGatewayAddrs({gw->Address()});
    // The cap equals the archive size exactly, so this also shows that the limit is inclusive.
    auto uc = UseCase(big.size());
    ASSERT_TRUE(uc->OnlineUpgrade(Ctx()).ok());
    uc->WaitForTask();
    EXPECT_EQ(ReadFile(work_ / "share/upgrade/lumenreel_v1.2.0"), big);
    EXPECT_EQ(ArchiveFolder(work_), std::vector<std::string>{"lumenreel_v1.2.0"});
    EXPECT_EQ(ReadFile(work_ / "big.txt"), content);
  }
  // One exit for each of the two accepted releases, none for the two above the cap.
  EXPECT_EQ(exits_, 2);
}

TEST_F(UpgradeTest, ASecondUpgradeWhileOneRunsIsRefused) {
  // The held reply keeps the first download open, so the second call is certain to meet a running
  // task without any timing.
  auto gw = ReleaseService(200, Zip({{"a.txt", "A"}}), /*hold=*/true);
  state_->SetSrvStationMasterGatewayAddrs({gw->Address()});
  auto uc = UseCase();
  ASSERT_TRUE(uc->OnlineUpgrade(Ctx()).ok());
  auto second = uc->OnlineUpgrade(Ctx());
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.reason(), "SYSTEM_ERROR");
  EXPECT_EQ(second.message(), "正在升级中，请勿重复操作");
  // Must come before the wait, which would otherwise last for as long as the reply is held. The
  // first upgrade then finishes undisturbed by the refused one.
  gw->Release();
  uc->WaitForTask();
  EXPECT_EQ(ReadFile(work_ / "a.txt"), "A");
  EXPECT_EQ(exits_, 1);
}

// Mode 0106777 is a regular file with set-user-ID, set-group-ID and full access for everyone.
// Unpacking has to clear the two ID bits and the write bit for others, while the file itself is
// still created.
TEST_F(UpgradeTest, SetIdAndWorldWriteBitsOfAnEntryAreDropped) {
  Offer("1.0.9", 10009);
  auto gw = ReleaseService(200, Zip({{"tool", "#!/bin/sh\n", 0106777}}));
  state_->SetSrvStationMasterGatewayAddrs({gw->Address()});
  auto uc = UseCase();
  ASSERT_TRUE(uc->OnlineUpgrade(Ctx()).ok());
  uc->WaitForTask();
  struct stat st {};
  ASSERT_EQ(::stat((work_ / "tool").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & (S_ISUID | S_ISGID | S_ISVTX | S_IWOTH), 0u);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

}  // namespace
}  // namespace lr::upgradetest
