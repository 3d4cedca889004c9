/*
 * Builds small zip archives with libzip, unpacks them with Unzip and checks the resulting files,
 * their modes, the returned error and the captured log lines. The fixture gives each test a
 * temporary root with a "work" folder as the target and an "outside" folder beside it, where an
 * entry that escaped would show up. It also replaces the process-wide umask and global logger,
 * which TearDown puts back, so tests of this fixture must not run at the same time in one process.
 */
#include "internal/util/archive/unzip.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "internal/util/log/app_log.h"

namespace lr::util {
namespace {

namespace fs = std::filesystem;

// One archive entry as a test describes it. The tables fill it by position, so the order of the
// members matters. The default mode 0100644 is a regular file with rw-r--r--; for folders MakeZip
// ignores unix_mode and stores 040755.
struct ZipEntry {
  std::string name;
  std::string body;  // ignored for folders
  bool dir = false;
  uint32_t unix_mode = 0100644;  // type and permission bits
};

class UnzipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep test processes running side by side out of each other's
    // folders. A leftover from an earlier run with the same id is removed before the folders are
    // made.
    root_ = fs::temp_directory_path() /
            ("lr_unzip_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "work");
    fs::create_directories(root_ / "outside");
    // With a usual umask of 022, a file created as 0664 would show as 0644 and the mode checks
    // would depend on the caller's environment.
    old_umask_ = ::umask(0);  // let the modes the code picks show unaltered
    // The sink copies each line, since a string_view need not outlive the call. It also captures
    // this fixture, so the logger must be replaced before the fixture is gone.
    lr::applog::SetGlobal(std::make_shared<lr::applog::Logger>(
        lr::applog::Level::kDebug, [this](std::string_view l) { log_.emplace_back(l); }));
  }
  void TearDown() override {
    ::umask(old_umask_);
    // Drops the global logger whose sink points into this fixture; a later log call would
    // otherwise write to a destroyed vector.
    lr::applog::SetGlobal(std::make_shared<lr::applog::Logger>(lr::applog::Level::kInfo));
    fs::remove_all(root_);
  }

  // Writes the entries in the given order and returns the archive's path under the root.
  // Truncating lets a loop reuse one file name for archive after archive.
  std::string MakeZip(const std::string& file, const std::vector<ZipEntry>& entries) {
    const std::string path = (root_ / file).string();
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // The function returns a value, so the fatal ASSERT macros, which need a void function, cannot
    // be used here.
    EXPECT_NE(z, nullptr);
    for (const ZipEntry& e : entries) {
      zip_int64_t idx;
      if (e.dir) {
        idx = zip_dir_add(z, e.name.c_str(), ZIP_FL_ENC_UTF_8);
      } else {
        // With the last argument 0, libzip neither copies nor frees the bytes. It reads them in
        // zip_close, so the entries must stay alive until then, as the caller's vector does.
        zip_source_t* src = zip_source_buffer(z, e.body.data(), e.body.size(), 0);
        idx = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
      }
      EXPECT_GE(idx, 0) << e.name;
      // Unix modes sit in the upper 16 bits of the external attributes, and the system code says
      // how to read them: 0100644 is 0x81A4 and is stored as 0x81A40000.
      zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(idx), 0, ZIP_OPSYS_UNIX,
                                       (e.dir ? 040755u : e.unix_mode) << 16);
    }
    EXPECT_EQ(zip_close(z), 0);
    return path;
  }

  // A file that is missing gives an empty string, so comparing with non-empty text also proves
  // that the file exists.
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Keeps the set-id and sticky bits along with the permissions. It follows links, and a path that
  // is missing reads as 0 because the structure starts zeroed.
  static mode_t Mode(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
  }
  // Folders and links count too, so 0 means that nothing whatever was created.
  size_t CountFiles(const fs::path& dir) {
    size_t n = 0;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
         ++it) {
      ++n;
    }
    return n;
  }

  fs::path root_;
  mode_t old_umask_ = 022;
  std::vector<std::string> log_;
};

TEST_F(UnzipTest, UnpacksFoldersAndFilesWithSafeModes) {
  const std::string zip =
      MakeZip("good.zip", {
                              {"bin/", "", true},
                              {"bin/lumenreel",
                               "\x7f"
                               "ELF...",
                               false, 0100755},
                              {"bin/suid", "s", false, 0104755},  // set-user-id dropped
                              {"bin/open", "o", false, 0100666},  // world-write dropped
                              {"./conf/", "", true},
                              {"conf/a/b.yaml", "k: v\n", false},  // its folder was never listed
                              {"conf/c.yaml", std::string(200000, 'c'), false},
                              {".version", "1.2.0", false},
                          });
  const fs::path work = root_ / "work";
  lr::Error err = Unzip(zip, work.string());
  ASSERT_FALSE(err) << err.message();

  EXPECT_EQ(Read(work / "bin/lumenreel"),
            "\x7f"
            "ELF...");
  EXPECT_EQ(Mode(work / "bin/lumenreel"), 0755u);
  EXPECT_EQ(Mode(work / "bin/suid"), 0755u);
  // The expected modes fit a mask of 0775: 0666 becomes 0664, while 0755 passes unchanged.
  EXPECT_EQ(Mode(work / "bin/open"), 0664u);
  // The archive stores this folder as 0755, so the 0775 seen here is not the stored mode.
  EXPECT_EQ(Mode(work / "bin"), 0775u);
  EXPECT_EQ(Read(work / "conf/c.yaml"), std::string(200000, 'c'));
  EXPECT_EQ(Read(work / ".version"), "1.2.0");
  EXPECT_FALSE(fs::exists(work / "conf/a"));  // skipped without a failure
  EXPECT_TRUE(log_.empty());
}

TEST_F(UnzipTest, RefusesEntriesThatLeaveTheTargetOrAreLinks) {
  const std::string outside = (root_ / "outside" / "abs.txt").string();
  struct Case {
    const char* name;
    ZipEntry bad;
    const char* why;
  };
  // An entry with a parent step is refused even when it would end inside the target, as
  // "a/../z.txt" does. The link row is recognised by its type bits, 0120000, and its body is the
  // path it would point to.
  const Case cases[] = {
      {"parent step", {"../outside/x.txt", "x", false}, "outside the target"},
      {"deep parent step", {"a/../../outside/y.txt", "y", false}, "outside the target"},
      {"inner parent step", {"a/../z.txt", "z", false}, "outside the target"},
      {"absolute", {outside, "abs", false}, "outside the target"},
      {"absolute, doubled slash", {"/" + outside, "abs", false}, "outside the target"},
      {"current then parent", {"./../outside/w.txt", "w", false}, "outside the target"},
      {"doubled slash then parents", {"a//../../outside/v.txt", "v", false}, "outside the target"},
      {"parent folder entry", {"a/../../outside/", "", true}, "outside the target"},
      {"symbolic link", {"bin/link", "/etc/passwd", false, 0120777}, "symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round expects exactly one log line, so the lines of the round before must go.
    log_.clear();
    // A good entry first: a refused archive writes nothing at all.
    const std::string zip =
        MakeZip("bad.zip", {{"bin/", "", true}, {"ok.txt", "ok", false}, c.bad});
    lr::Error err = Unzip(zip, (root_ / "work").string());
    ASSERT_TRUE(err);
    EXPECT_NE(err.message().find(c.why), std::string::npos) << err.message();
    // The harmless "bin/" and "ok.txt" come first in the archive, so a count of 0 shows that the
    // refusal came before any writing. It also leaves the folder empty for the next round.
    EXPECT_EQ(CountFiles(root_ / "work"), 0u);
    EXPECT_EQ(CountFiles(root_ / "outside"), 0u);
    EXPECT_EQ(log_.size(), 1u);
  }
}

// Names that are hostile elsewhere (backslash steps, a drive letter) are plain names here, and
// entries typed as devices or pipes, or carrying every mode bit, become ordinary files.
TEST_F(UnzipTest, OddNamesAndTypesStayOrdinaryFilesInside) {
  // The leading octal digits are the file type: 0010000 is a pipe and 0020000 a character device.
  // 0107777 is a regular file with all twelve mode bits set.
  const std::string zip = MakeZip("odd.zip", {
                                                 {"..\\..\\outside\\b.txt", "b", false},
                                                 {"C:\\x.txt", "c", false},
                                                 {"pipe", "p", false, 0010644},
                                                 {"device", "d", false, 0020666},
                                                 {"all-bits", "a", false, 0107777},
                                             });
  const fs::path work = root_ / "work";
  lr::Error err = Unzip(zip, work.string());
  ASSERT_FALSE(err) << err.message();
  for (const char* name : {"..\\..\\outside\\b.txt", "C:\\x.txt", "pipe", "device", "all-bits"}) {
    SCOPED_TRACE(name);
    // symlink_status looks at the entry itself, so a link to a regular file would not pass.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(work / name)));
    EXPECT_EQ(Mode(work / name) & (S_ISUID | S_ISGID | S_ISVTX | S_IWOTH), 0u);
  }
  EXPECT_EQ(Read(work / "device"), "d");
  EXPECT_EQ(Mode(work / "all-bits"), 0775u);
  // The count includes folders, so exactly 5 shows that the backslashes created none.
  EXPECT_EQ(CountFiles(work), 5u);
  EXPECT_EQ(CountFiles(root_ / "outside"), 0u);
}

TEST_F(UnzipTest, RefusesWhatIsNotAZipArchive) {
  const fs::path text = root_ / "page.html";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before Unzip opens it.
  std::ofstream(text) << "<html>502 Bad Gateway</html>";
  lr::Error err = Unzip(text.string(), (root_ / "work").string());
  ASSERT_TRUE(err);
  EXPECT_NE(err.message().find("Not a zip archive"), std::string::npos) << err.message();

  err = Unzip((root_ / "missing.zip").string(), (root_ / "work").string());
  EXPECT_TRUE(err);
  EXPECT_EQ(CountFiles(root_ / "work"), 0u);
}

// The order of the entries is the point: "data" is written as a file, "data/" then clashes with
// it, and the entry after that must not appear. Unlike a refused name, this shows only during
// unpacking, and the test does not look at whether "data" stays behind.
TEST_F(UnzipTest, FolderThatCannotBeMadeStopsTheUnpacking) {
  const std::string zip =
      MakeZip("clash.zip", {
                               {"data", "a file where a folder is wanted", false},
                               {"data/", "", true},
                               {"later.txt", "never", false},
                           });
  lr::Error err = Unzip(zip, (root_ / "work").string());
  ASSERT_TRUE(err);
  EXPECT_FALSE(fs::exists(root_ / "work" / "later.txt"));
  EXPECT_EQ(log_.size(), 1u);
}

// A link already in the working folder at an entry's path is not written through: neither one
// pointing at an existing file outside nor a dangling one that the open would create.
TEST_F(UnzipTest, ALinkPlantedAtAnEntrysPathIsNotFollowed) {
  const fs::path work = root_ / "work";
  const fs::path victim = root_ / "outside" / "victim.txt";
  std::ofstream(victim) << "keep me";
  fs::create_symlink(victim, work / "app.txt");
  fs::create_symlink(root_ / "outside" / "created.txt", work / "dangling.txt");
  const std::string zip = MakeZip("planted.zip", {{"app.txt", "overwritten", false},
                                                  {"dangling.txt", "created", false},
                                                  {"after.txt", "after", false}});
  lr::Error err = Unzip(zip, work.string());
  ASSERT_FALSE(err) << err.message();
  EXPECT_EQ(Read(victim), "keep me");
  // Looks at the link's destination directly, since opening the dangling link for writing would
  // have created that file.
  EXPECT_FALSE(fs::exists(root_ / "outside" / "created.txt"));
  // The link itself is still there, so the entry was skipped and did not replace it.
  EXPECT_TRUE(fs::is_symlink(work / "app.txt"));
  // The entries after the skipped ones are unpacked.
  EXPECT_EQ(Read(work / "after.txt"), "after");
}

}  // namespace
}  // namespace lr::util
