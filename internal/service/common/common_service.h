// The common endpoints, served beside the route table for every method: image uploads,
// spreadsheet imports and their templates, and the three endpoints the platform calls with its
// access key. Endpoints not built yet are absent from PlainEndpoints and keep the server's 501.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "internal/biz/common_usecase.h"
#include "internal/repo/admin_repo.h"
#include "internal/server/transport/http_types.h"
#include "internal/service/common/image_store.h"
#include "internal/service/common/key_check.h"
#include "internal/util/xlsx/reader.h"

namespace lr::biz {
class SystemConfUseCase;
class TagUseCase;
class VideoAreaUseCase;
}  // namespace lr::biz

namespace lr::service::common {

inline constexpr int64_t kExcelMaxSize = 209715200;  // the largest workbook imported

struct CommonServiceDeps {
  std::shared_ptr<const biz::SystemConfUseCase> conf;
  std::shared_ptr<const biz::CommonUseCase> common;
  std::shared_ptr<const biz::TagUseCase> tags;
  std::shared_ptr<const biz::VideoAreaUseCase> areas;
  std::shared_ptr<const repo::AdminRepo> admin_repo;
  std::string link_key;  // the key shared with the platform
  std::string jwt_key;   // signs the tokens the platform is given
  std::string package_dir = "share/static/upload/package/";  // relative to the working folder
  std::string images_dir = "share/static/upload/images/";
  std::string template_dir = "share/file/file_template/";  // the import templates
  uint64_t package_max_bytes = uint64_t{512} << 20;        // the largest package delivery body
  // The management API's token check of the uploads and imports, run on the head before the
  // body is read: empty when the token passes, else the failure to answer.
  std::function<Error(const Ctx& ctx)> check_token;
  std::function<int64_t()> now_unix;  // empty: the system clock
};

class CommonService final {
 public:
  explicit CommonService(CommonServiceDeps deps);
  CommonService(const CommonService&) = delete;
  CommonService& operator=(const CommonService&) = delete;

  http::HttpReply UploadImageHandler(const Ctx& ctx, const http::HttpRequest& req) const;
  http::HttpReply MultiUploadImageHandler(const Ctx& ctx, const http::HttpRequest& req) const;
  http::HttpReply BatchAddTagHandler(const Ctx& ctx, const http::HttpRequest& req) const;
  http::HttpReply BatchAddAreaHandler(const Ctx& ctx, const http::HttpRequest& req) const;
  http::HttpReply GetTagTemplate(const Ctx& ctx, const http::HttpRequest& req) const;
  http::HttpReply GetAreaTemplate(const Ctx& ctx, const http::HttpRequest& req) const;
  http::HttpReply GetAccessToken(const Ctx& ctx, const http::HttpRequest& req) const;
  http::HttpReply ReceiveAppPackage(const Ctx& ctx, const http::HttpRequest& req) const;
  http::HttpReply GetCustomContent(const Ctx& ctx, const http::HttpRequest& req) const;

  // The endpoints this service serves, each answering a failure it throws with 500.
  std::vector<http::PlainEndpoint> PlainEndpoints() const;

 private:
  Error CheckKey(std::string_view key) const;
  // The management API's token check; empty when the caller holds a valid stored token.
  Error CheckToken(const Ctx& ctx) const;
  // The request's image limits from the settings; the built-in ones when they cannot be read.
  void GetImageConf(const Ctx& ctx, ImageLimits* limits) const;
  int64_t Now() const;
  // The byte limits of the streamed bodies: the uploads' from the image settings, never below
  // the server's general limit, and the imports' from the largest workbook; each leaves room
  // for the form around the file. 0 when the head carries no valid token, so that nobody
  // without one can have a body stored.
  uint64_t ImageBodyLimit(const http::HttpRequest& head) const;
  uint64_t ImportBodyLimit(const http::HttpRequest& head) const;
  // A package delivery's key lies in its body: the general limit holds until the key among the
  // body's first bytes has passed the key check, the package limit after.
  http::BodyRule PackageBodyRule() const;
  // The answer to a body that was not read (past the limit, or not stored); empty otherwise.
  Error UnreadBody(const Ctx& ctx, const http::HttpRequest& req, bool image) const;
  // An import's checks up to the opened workbook; a failure is the reply.
  Result<xlsx::Workbook> OpenImport(const Ctx& ctx, const http::HttpRequest& req,
                                    int64_t* site_id) const;
  http::HttpReply SendTemplate(const Ctx& ctx, const std::string& name) const;

  CommonServiceDeps deps_;
  KeyCheckDeps key_deps_;
};

// The package file's name from the request's pieces; empty when a piece could lead the file out
// of the package folder ("/", "\", ":", NUL or another control character).
std::string PackageFileName(const std::string& file_name, int64_t application_id,
                            const std::string& version_name, const std::string& file_suffix);

}  // namespace lr::service::common
