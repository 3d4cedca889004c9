/*
 * Answers plain HTTP requests for image uploads and for the calls made with an access key, and
 * ties these and the import handlers to their paths. PlainEndpoints wraps each handler in a guard
 * that turns exceptions into replies and gives the large-body paths a function that sets their
 * byte limit from the head. Operator uploads meet the token check twice, on the head to set the
 * limit and in the handler to give the answer. Key-based calls go through CheckKey, with the key
 * from the query or the body. Handlers are const and share the dependencies set in the
 * constructor.
 */
#include "internal/service/common/common_service.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include "common/log/log.h"
#include "internal/biz/system_conf_usecase.h"
#include "internal/server/transport/operator_reply.h"
#include "internal/service/common/image_store.h"
#include "internal/service/common/multipart.h"
#include "internal/service/common/package_body.h"
#include "internal/service/common/package_key_watch.h"
#include "internal/service/common/query.h"
#include "internal/service/common/reply.h"
#include "internal/util/sqlutil/unique_err.h"
#include "internal/util/timeutil/date.h"
#include "internal/util/token/jwt.h"
#include "internal/xerror/xerror.h"
#include "lumenreel/v1/common/common.pb.h"
#include "lumenreel/v1/system/system.pb.h"

namespace lr::service::common {
namespace {

namespace common_api = ::api::duvevi_vovi::v1::common;

// The server's limit of bodies read whole, and the room left beside a file for the rest of its
// form (boundaries, part headers, the other fields).
constexpr uint64_t kGeneralBodyLimit = uint64_t{32} << 20;
constexpr uint64_t kFormAllowance = uint64_t{1} << 20;

// The token's row names this fixed account: the platform acts as no operator of its own.
constexpr int64_t kPlatformAdminId = 1;

// Bytes are compared as unsigned char: as plain char, signed on many platforms, the bytes of UTF-8
// text would be negative, fall under 0x20 and be refused. An empty piece passes.
bool SafePiece(const std::string& piece) {
  for (unsigned char c : piece) {
    if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

// Every failure of a handler, thrown ones included, ends in a reply.
http::PlainHandler Guarded(const CommonService* s,
                           http::HttpReply (CommonService::*fn)(const Ctx&,
                                                                const http::HttpRequest&) const) {
  return [s, fn](const Ctx& ctx, const http::HttpRequest& req) -> http::HttpReply {
    try {
      return (s->*fn)(ctx, req);
    } catch (const std::exception& e) {
      log::Warn(ctx, "msg", "common endpoint failed", "err", std::string(e.what()));
    } catch (...) {
      log::Warn(ctx, "msg", "common endpoint failed");
    }
    // Reached from both catch branches: the reason stays in the log and the caller gets the plain
    // system error.
    return ReturnErr(xerror::SystemErr.Error());
  };
}

// The endpoints behind the operator token answer as the management API does.
http::PlainHandler OperatorGuarded(const CommonService* s,
                                   http::HttpReply (CommonService::*fn)(const Ctx&,
                                                                        const http::HttpRequest&)
                                       const) {
  // Guarded sits inside, so the reply made from a thrown exception is marked as well.
  return [inner = Guarded(s, fn)](const Ctx& ctx, const http::HttpRequest& req) {
    http::HttpReply reply = inner(ctx, req);
    http::MarkOperatorReply(&reply);
    return reply;
  };
}

}  // namespace

std::string PackageFileName(const std::string& file_name, int64_t application_id,
                            const std::string& version_name, const std::string& file_suffix) {
  if (!SafePiece(file_name) || !SafePiece(version_name) || !SafePiece(file_suffix)) return {};
  std::string name = file_name;
  // Id 0 leaves its part out: "app", 7, "1.2", ".apk" gives "app_7_1.2.apk", and with id 0
  // "app_1.2.apk".
  if (application_id != 0) name += "_" + std::to_string(application_id);
  name += "_" + version_name;
  name += file_suffix;
  return name;
}

CommonService::CommonService(CommonServiceDeps deps) : deps_(std::move(deps)) {
  key_deps_.link_key = deps_.link_key;
  key_deps_.now_unix = deps_.now_unix;
  // Captures the shared conf and not this, and asks it on each call, so no station code is kept
  // here from construction.
  key_deps_.station_code = [conf = deps_.conf](const Ctx& ctx) -> Result<std::string> {
    auto base = conf->GetBaseConf(ctx);
    if (!base.ok()) return base.TakeError();
    return base->cms_code;
  };
}

int64_t CommonService::Now() const {
  if (deps_.now_unix) return deps_.now_unix();
  return util::NowUnix();
}

Error CommonService::CheckToken(const Ctx& ctx) const {
  // With no check configured each caller counts as not logged in, so a forgotten dependency closes
  // the endpoints that need a token.
  if (!deps_.check_token) return xerror::UserNotLogin.Error();
  return deps_.check_token(ctx);
}

void CommonService::GetImageConf(const Ctx& ctx, ImageLimits* limits) const {
  auto set = deps_.conf->GetImageSet(ctx);
  if (!set.ok()) {
    // A failed read leaves limits as they were passed in, so callers hand over a fresh ImageLimits
    // to get the built-in values.
    log::Warn(ctx, "err", set.error());
    return;
  }
  ApplyImageSettings(*set, limits);
}

namespace {

// The context of a request known by its head alone, for the token check.
Ctx HeadCtx(const http::HttpRequest& head) {
  // CheckToken works on a request context, but at this stage there is only the head; its fields
  // are copied into a Transport that the context co-owns.
  auto t = std::make_shared<Transport>();
  t->method = head.method;
  t->url = head.target;
  t->path = head.path;
  t->headers = head.headers;
  return Ctx().WithTransport(std::move(t));
}

}  // namespace

uint64_t CommonService::ImageBodyLimit(const http::HttpRequest& head) const {
  // Without a valid token no byte of the body is taken: the handler answers the token check.
  if (CheckToken(HeadCtx(head))) return 0;
  ImageLimits limits;
  GetImageConf(Ctx::Background(), &limits);
  // "use_default_conf" may stand in the form, after the head: the larger limit holds here.
  const uint64_t image =
      static_cast<uint64_t>(std::max<int64_t>(limits.max_size, kDefaultImageMaxSize));
  // With the built-in 10 MiB, 10 + 1 MiB is under the general limit and 32 MiB holds; a setting of
  // 40960 KiB gives 40 + 1 = 41 MiB. A body let in this way can still hold an image over the
  // limit, which SaveImage refuses.
  return std::max(kGeneralBodyLimit, image + kFormAllowance);
}

uint64_t CommonService::ImportBodyLimit(const http::HttpRequest& head) const {
  if (CheckToken(HeadCtx(head))) return 0;
  // 200 MiB for the workbook plus 1 MiB for the form: 201 MiB.
  return static_cast<uint64_t>(kExcelMaxSize) + kFormAllowance;
}

http::BodyRule CommonService::PackageBodyRule() const {
  auto watch = std::make_shared<PackageKeyWatch>(
      [this](std::string_view key) { return CheckKey(key).ok(); });
  return http::BodyRule(kGeneralBodyLimit, deps_.package_max_bytes, std::move(watch));
}

// Has to run before the form is parsed, since an unstored or oversized body has nothing complete
// to parse. An empty Error lets the handler go on.
Error CommonService::UnreadBody(const Ctx& ctx, const http::HttpRequest& req, bool image) const {
  if (req.body_state == http::BodyState::kUnstored) {
    log::Warn(ctx, "err", "the request body could not be stored");
    return xerror::SystemErr.Error();
  }
  if (req.body_state != http::BodyState::kTooLarge) return Error();
  if (!image) {
    return xerror::RequestParamErr.ErrWithMsg("上传表格大小不能超过" +
                                              std::to_string(kExcelMaxSize >> 20) + "MB");
  }
  ImageLimits limits;
  // No form is passed because the body was not read, so the flag has to be found outside it.
  if (FormValue(req, nullptr, "use_default_conf") != "true") GetImageConf(ctx, &limits);
  // The message names the image limit, not the larger body limit that was exceeded: with the
  // built-in settings it says 10MB, though the body was allowed 32 MiB.
  return ImageTooLarge(limits.max_size);
}

http::HttpReply CommonService::UploadImageHandler(const Ctx& ctx,
                                                  const http::HttpRequest& req) const {
  // The token comes first even though ImageBodyLimit has checked it: with a bad token that limit
  // was 0, so UnreadBody would otherwise answer about the size.
  if (Error err = CheckToken(ctx)) return ReturnErr(err);
  if (Error err = UnreadBody(ctx, req, true)) return ReturnErr(err);
  auto form = ReadMultipart(req);
  const FormFile* file = form.ok() ? form->File("file") : nullptr;
  if (file == nullptr) {
    log::Warn(ctx, "err", form.ok() ? std::string("http: no such file") : form.error().message());
    return ReturnErr(xerror::RequestParamErr.Error());
  }
  ImageLimits limits;
  // Dereferencing form holds here: file is non-null only when the form was read.
  if (FormValue(req, &*form, "use_default_conf") != "true") GetImageConf(ctx, &limits);
  std::string img_type = FormValue(req, &*form, "img_type");
  // Catches a missing value only; a value that names no folder is refused by SaveImage.
  if (img_type.empty()) {
    return ReturnErr(xerror::RequestParamErr.ErrWithMsg("请选择上传的图片保存目录"));
  }
  auto saved = SaveImage(limits, file->content, img_type, file->filename, deps_.images_dir);
  if (!saved.ok()) return ReturnErr(saved.error());
  common_api::UploadImageRes res;
  res.set_url(*saved);
  return ReturnSuccessWithData(res);
}

http::HttpReply CommonService::MultiUploadImageHandler(const Ctx& ctx,
                                                       const http::HttpRequest& req) const {
  if (Error err = CheckToken(ctx)) return ReturnErr(err);
  if (Error err = UnreadBody(ctx, req, true)) return ReturnErr(err);
  auto form = ReadMultipart(req);
  // Null for an unreadable form; the file list is then empty, so the handler ends at the
  // parameter-name message at the latest.
  const Form* parsed = form.ok() ? &*form : nullptr;
  std::string img_type = FormValue(req, parsed, "img_type");
  if (img_type.empty()) {
    return ReturnErr(xerror::RequestParamErr.ErrWithMsg("请选择上传的图片保存目录"));
  }
  ImageLimits limits;
  GetImageConf(ctx, &limits);
  std::vector<const FormFile*> files =
      parsed != nullptr ? parsed->Files("files") : std::vector<const FormFile*>{};
  if (files.empty()) {
    return ReturnErr(xerror::RequestParamErr.ErrWithMsg("请检查上传的参数名"));
  }
  common_api::MultiUpLoadImageRes res;
  std::string lines;
  for (const FormFile* f : files) {
    auto saved = SaveImage(limits, f->content, img_type, f->filename, deps_.images_dir);
    // One refused file does not end the batch: files saved before and after it stay, and its name
    // and reason are gathered for the reply.
    if (!saved.ok()) {
      log::Warn(ctx, "err", saved.error());
      res.add_fail_files(f->filename);
      lines += "文件:" + f->filename + " 上传失败，失败原因：" + saved.error().message() + "\n";
      continue;
    }
    res.add_urls(*saved);
  }
  // Two saved and one refused give the counts 2 and 1 followed by the refusal line; with none
  // saved the message is the lines alone. All three outcomes go out as a success reply, so a
  // client has to read fail_files.
  if (res.fail_files_size() == 0) {
    res.set_msg("上传成功");
  } else if (res.urls_size() > 0) {
    res.set_msg("上传成功" + std::to_string(res.urls_size()) + "张，失败" +
                std::to_string(res.fail_files_size()) + "张 \n " + lines);
  } else {
    res.set_msg(lines);
  }
  return ReturnSuccessWithData(res);
}

Error CommonService::CheckKey(std::string_view key) const {
  // The delivery's body watch and the handlers share this check, so a key is judged by the same
  // rule in both places.
  return ValidateKey(key_deps_, key);
}

http::HttpReply CommonService::GetAccessToken(const Ctx& ctx, const http::HttpRequest& req) const {
  std::string key = FirstQueryValue(req.raw_query, "key").value_or("");
  if (key.empty()) return ReturnErr(xerror::RequestParamErr.ErrWithMsg("访问密匙不能为空"));
  if (Error err = CheckKey(key)) return ReturnErr(err);
  auto token = util::GenJwtToken("admin", deps_.jwt_key, Now());
  if (!token.ok()) {
    log::Warn(ctx, "err", token.error());
    return ReturnErr(xerror::SystemErr.ErrWithMsg("生成token失败"));
  }
  // A token without its row is refused by every call, so a failed write is no success. The
  // same token made twice within one second is stored already.
  if (Error err = deps_.admin_repo->CreateToken(Ctx::Background(), *token, kPlatformAdminId);
      err && !util::IsUniqueErr(err)) {
    return ReturnErr(xerror::SystemErr.ErrWithMsg("生成token失败"));
  }
  common_api::GetAccessTokenRes res;
  res.set_access_token(*token);
  return ReturnSuccessWithData(res);
}

http::HttpReply CommonService::ReceiveAppPackage(const Ctx& ctx,
                                                 const http::HttpRequest& req) const {
  // UnreadBody is not used here because its size messages speak of images and spreadsheets.
  if (req.body_state == http::BodyState::kUnstored) {
    log::Warn(ctx, "err", "the request body could not be stored");
    return ReturnErr(xerror::SystemErr.Error());
  }
  if (req.body_state == http::BodyState::kTooLarge) {
    // The server's own answer to a body past its limit.
    return ReturnErr(Error::Status(413, "REQUEST_TOO_LARGE", "request body too large"));
  }
  auto read = ReadPackageRequest(req.body);
  if (!read.ok()) {
    log::Warn(ctx, "msg", "ReceiveAppPackage err:", "err", read.error());
    return ReturnErr(xerror::RequestParamErr.ErrWithMsg(
        "解析请求参数失败，请检查请求参数是否正常: " + read.error().message()));
  }
  const common_api::ReceiveAppPackageReq& in = read->fields;
  // Needed although the body watch may have passed the key: a body within the general limit gets
  // this far whatever its key.
  if (Error err = CheckKey(in.key())) return ReturnErr(err);
  if (in.file_name().empty())
    return ReturnErr(xerror::RequestParamErr.ErrWithMsg("文件名不能为空"));
  if (in.version_name().empty()) {
    return ReturnErr(xerror::RequestParamErr.ErrWithMsg("版本名不能为空"));
  }
  if (!read->HasFileData()) {
    return ReturnErr(xerror::RequestParamErr.ErrWithMsg("文件数据不能为空"));
  }
  std::string name =
      PackageFileName(in.file_name(), in.application_id(), in.version_name(), in.file_suffix());
  // PackageFileName always joins with "_", so an empty name can only mean a refused piece.
  if (name.empty()) return ReturnErr(xerror::RequestParamErr.Error());
  // Plain concatenation: package_dir has to end with "/". The same pieces give the same path
  // again.
  std::string path = deps_.package_dir + name;
  if (Error err = WritePackageFile(path, *read)) {
    log::Warn(ctx, "err", err);
    return ReturnErr(xerror::RequestParamErr.ErrWithMsg("保存文件失败"));
  }
  common_api::ReceiveAppPackageRes res;
  res.set_download_url(path);
  return ReturnSuccessWithData(res);
}

http::HttpReply CommonService::GetCustomContent(const Ctx& ctx,
                                                const http::HttpRequest& req) const {
  std::string key = FirstQueryValue(req.raw_query, "key").value_or("");
  if (key.empty()) return ReturnErr(xerror::RequestParamErr.ErrWithMsg("访问密匙不能为空"));
  if (Error err = CheckKey(key)) return ReturnErr(err);
  biz::CustomContent content = deps_.common->GetCustomContent(ctx);
  common_api::GetCustomContentRes res;
  // content is this handler's own copy, so its strings can be moved into the reply. An empty list
  // adds nothing.
  for (biz::CustomItem& s : content.sites) {
    auto* out = res.add_sites();
    out->set_id(s.id);
    out->set_name(std::move(s.name));
  }
  for (biz::CustomItem& t : content.templates) {
    auto* out = res.add_templates();
    out->set_id(t.id);
    out->set_name(std::move(t.name));
    out->set_cover(std::move(t.cover));
  }
  for (biz::CustomItem& a : content.advertisers) {
    auto* out = res.add_advertisers();
    out->set_id(a.id);
    out->set_name(std::move(a.name));
  }
  return ReturnSuccessWithData(res);
}

std::vector<http::PlainEndpoint> CommonService::PlainEndpoints() const {
  // The uploads, imports and package deliveries stream their bodies to temporary files under
  // their own limits.
  auto image_limit = [this](const http::HttpRequest& head) { return ImageBodyLimit(head); };
  // These lambdas and the guarded handlers hold a raw pointer to the service, so it must outlive
  // the endpoints it returns.
  auto import_limit = [this](const http::HttpRequest& head) { return ImportBodyLimit(head); };
  auto package_rule = [this](const http::HttpRequest&) { return PackageBodyRule(); };
  // An empty {} sets no body rule for the path. The guards check no access: a handler added here
  // has to call CheckToken or CheckKey itself when its path needs one.
  return {
      {"/v1/common/img/upload", OperatorGuarded(this, &CommonService::UploadImageHandler),
       image_limit},
      {"/v1/common/img/multi_upload",
       OperatorGuarded(this, &CommonService::MultiUploadImageHandler), image_limit},
      {"/v1/tag/batchadd", OperatorGuarded(this, &CommonService::BatchAddTagHandler), import_limit},
      {"/v1/video/area/batchadd", OperatorGuarded(this, &CommonService::BatchAddAreaHandler),
       import_limit},
      {"/v1/tag/template", Guarded(this, &CommonService::GetTagTemplate), {}},
      {"/v1/video/area/template", Guarded(this, &CommonService::GetAreaTemplate), {}},
      {"/v1/common/access_token/get", Guarded(this, &CommonService::GetAccessToken), {}},
      {"/v1/common/app_package/receive", Guarded(this, &CommonService::ReceiveAppPackage),
       package_rule},
      {"/v1/common/custom_content/get", Guarded(this, &CommonService::GetCustomContent), {}},
  };
}

}  // namespace lr::service::common
