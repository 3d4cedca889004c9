/*
 * Decides whether one uploaded image is accepted and writes it to disk. SaveImage does the work:
 * it tests size, suffix, folder and content before it touches the file system, so a refusal leaves
 * nothing behind. The limits come from the caller, who may first pass them through
 * ApplyImageSettings. A refusal is a parameter error with text for the user, while a disk failure
 * is logged and answered as the system error.
 */
#include "internal/service/common/image_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/base/ctx.h"
#include "common/log/log.h"
#include "common/snowflake/node.h"
#include "internal/util/imagekind/image_kind.h"
#include "internal/xerror/xerror.h"
#include "lumenreel/v1/system/system.pb.h"

namespace lr::service::common {
namespace {

namespace system_api = ::api::duvevi_vovi::v1::system;

const char* FolderOf(std::string_view img_type) {
  static const char* const kFolders[] = {"misc/",    "video/",       "picture/",
                                         "article/", "advertising/", "person/"};
  // "2" gives "picture/"; "12", "" and "6" give null. The bound '5' follows from the six entries,
  // so a new folder needs both changed.
  if (img_type.size() != 1 || img_type[0] < '0' || img_type[0] > '5') return nullptr;
  return kFolders[img_type[0] - '0'];
}

Error Fail(std::string message) {
  return xerror::RequestParamErr.ErrWithMsg(message);
}

Error Unsupported(const ImageLimits& limits) {
  return Fail("不支持该类型的图片，只支持后缀为 " + limits.suffixes + " 的图片");
}

// A folder or file that cannot be written is the server's fault: answered as the system error
// (not as a refused request), the reason for the log only.
Error StorageFailure(const std::string& why) {
  log::Warn(Ctx::Background(), "err", why);
  return xerror::SystemErr.Error();
}

}  // namespace

void ApplyImageSettings(const settings::ImageSetting& set, ImageLimits* limits) {
  // volume counts KiB: 2048 gives 2097152 bytes. It is widened before the multiplication so that a
  // large value does not overflow a narrower type.
  if (set.volume != 0) limits->max_size = int64_t{set.volume} * 1024;
  if (set.img_type.empty()) return;
  std::string text;
  for (int t : set.img_type) {
    if (t == system_api::ImageSet::jpg) {
      text += ".jpg&jpeg";
    } else if (system_api::ImageSet::ImgType_IsValid(t)) {
      text +=
          "." + system_api::ImageSet::ImgType_Name(static_cast<system_api::ImageSet::ImgType>(t));
    } else {
      text += "." + std::to_string(t);
    }
    text += ' ';
  }
  // Replaces the built-in suffixes rather than adding to them.
  limits->suffixes = std::move(text);
}

Error ImageTooLarge(int64_t max_size) {
  // 10485760 gives 10 and the MB text; 524288 gives 0 and falls to 512KB.
  int64_t mb = max_size / 1048576;
  if (mb >= 1) return Fail("上传图片大小不能超过" + std::to_string(mb) + "MB");
  return Fail("上传图片大小不能超过" + std::to_string(max_size / 1024) + "KB");
}

std::string NameSuffix(std::string_view name) {
  for (size_t i = name.size(); i > 0; --i) {
    char c = name[i - 1];
    if (c == '/' || c == '\\') break;
    if (c == '.') return std::string(name.substr(i - 1));
  }
  return {};
}

Result<std::string> SaveImage(const ImageLimits& limits, std::string_view content,
                              std::string_view img_type, std::string_view filename,
                              const std::string& images_root) {
  std::string suffix = NameSuffix(filename);
  if (static_cast<int64_t>(content.size()) > limits.max_size) return ImageTooLarge(limits.max_size);
  // The suffix holds no "/" or "\"; passing the substring test it holds no control character.
  std::string probe = suffix == ".jpeg" ? ".jpg" : suffix;
  // ".jpeg" is no substring of ".jpg&jpeg", so it is looked up as ".jpg"; the stored file keeps
  // its own suffix. The search is case-sensitive.
  if (limits.suffixes.find(probe) == std::string::npos) return Unsupported(limits);
  const char* folder = FolderOf(img_type);
  if (folder == nullptr) return Fail("暂不支持该图片保存目录");
  // The static folder serves what lies here: a page or a script under any name is no image.
  if (util::ImageTypeOf(content).empty()) return Unsupported(limits);
  std::string dir = images_root + folder;
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) {
    // Another request may make the folder between stat and mkdir, so EEXIST is no failure. mkdir
    // makes one level, so images_root has to exist.
    if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
      return StorageFailure("mkdir " + dir + ": " + std::strerror(errno));
    }
  }
  std::string path = dir + std::to_string(snowflake::Default().Generate()) + suffix;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return StorageFailure("open " + path + ": " + std::strerror(errno));
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // write may take fewer bytes than asked, so done advances by n; a result of 0 counts as a
    // failure, or the loop could spin.
    if (n <= 0) {
      // Taken before close and unlink, which may change errno; the partial file is then removed.
      std::string why = std::strerror(errno);
      ::close(fd);
      ::unlink(path.c_str());
      return StorageFailure("write " + path + ": " + why);
    }
    done += static_cast<size_t>(n);
  }
  // A write error can surface as late as close, so a file that fails here is removed and not
  // reported as saved.
  if (::close(fd) != 0) {
    ::unlink(path.c_str());
    return StorageFailure("close " + path + ": " + std::strerror(errno));
  }
  return path;
}

}  // namespace lr::service::common
