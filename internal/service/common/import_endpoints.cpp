// The spreadsheet imports of tags and video areas, and their template downloads.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include "common/log/log.h"
#include "internal/biz/tag_usecase.h"
#include "internal/biz/video_area_usecase.h"
#include "internal/service/common/common_service.h"
#include "internal/service/common/image_store.h"
#include "internal/service/common/multipart.h"
#include "internal/service/common/reply.h"
#include "internal/service/common/sheet_items.h"
#include "internal/xerror/xerror.h"

namespace lr::service::common {
namespace {

// A signed decimal 64-bit number, an optional sign and digits only.
bool ParseInt64(const std::string& s, int64_t* out) {
  // from_chars takes a leading "-" but no "+", so one "+" is stripped first: "+42" gives 42, while
  // "++42" is refused.
  std::string_view v = s;
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty() || v.front() == '+') return false;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), *out);
  // Both tests are needed: ec catches a number beyond 64 bits, the end pointer catches leftovers,
  // as in "12a".
  return ec == std::errc() && end == v.data() + v.size();
}

}  // namespace

Result<xlsx::Workbook> CommonService::OpenImport(const Ctx& ctx, const http::HttpRequest& req,
                                                 int64_t* site_id) const {
  // Token first, then body state, then the form: a later step has nothing valid to work on when an
  // earlier one failed. *site_id counts only when a workbook is returned.
  if (Error err = CheckToken(ctx)) return err;
  if (Error err = UnreadBody(ctx, req, false)) return err;
  auto form = ReadMultipart(req);
  const FormFile* file = form.ok() ? form->File("file") : nullptr;
  if (file == nullptr) {
    log::Warn(ctx, "err", form.ok() ? std::string("http: no such file") : form.error().message());
    return xerror::RequestParamErr.Error();
  }
  std::string site = FormValue(req, &*form, "site_id");
  if (!ParseInt64(site, site_id)) {
    log::Warn(ctx, "err", "invalid site_id");
    return xerror::RequestParamErr.ErrWithMsg("invalid site_id");
  }
  // ImportBodyLimit lets through 201 MiB in all, so a file slightly over 200 MiB can arrive whole
  // and is refused here.
  if (static_cast<int64_t>(file->content.size()) > kExcelMaxSize) {
    return xerror::RequestParamErr.ErrWithMsg("上传表格大小不能超过" +
                                              std::to_string(kExcelMaxSize >> 20) + "MB");
  }
  // Exact and case-sensitive: "a.XLSX" is refused.
  if (NameSuffix(file->filename) != ".xlsx") {
    return xerror::RequestParamErr.ErrWithMsg("仅支持xlsx表格");
  }
  // The upload stays in the request's body, which outlives the workbook.
  auto wb = xlsx::Workbook::OpenInPlace(file->content);
  // A workbook over the reader's budget and a file that is no workbook get separate messages; the
  // reader's own error goes to the log.
  if (!wb.ok()) {
    log::Warn(ctx, "err", wb.error());
    // Both imports tell the operator what is wrong with the file, as a parameter error.
    if (xlsx::IsOverBudget(wb.error())) {
      return xerror::RequestParamErr.ErrWithMsg(ImportOverBudgetMessage());
    }
    return xerror::RequestParamErr.ErrWithMsg(kNotAWorkbook);
  }
  return wb;
}

http::HttpReply CommonService::BatchAddTagHandler(const Ctx& ctx,
                                                  const http::HttpRequest& req) const {
  int64_t site_id = 0;
  auto wb = OpenImport(ctx, req, &site_id);
  // OpenImport's error already is the reply, so it goes out unchanged, as does the one from
  // GetTagFromExcel.
  if (!wb.ok()) return ReturnErr(wb.error());
  auto tags = GetTagFromExcel(*wb);
  if (!tags.ok()) {
    log::Warn(ctx, "err", tags.error());
    return ReturnErr(tags.error());
  }
  std::vector<model::Tag> rows;
  rows.reserve(tags->size());
  // The site comes from the form and not from the sheet, so every row gets the same site_id. Names
  // are moved out, so tags is spent after the loop.
  for (auto& t : *tags) {
    model::Tag& row = rows.emplace_back();
    row.name = std::move(*t.mutable_tag_name());
    row.module = t.tag_module();
    row.site_id = site_id;
  }
  // The rows go down in one call; the cause of a failure is logged and the operator gets the plain
  // parameter error.
  if (Error added = deps_.tags->BatchAddTag(Ctx::Background(), rows)) {
    log::Warn(ctx, "err", added);
    return ReturnErr(xerror::RequestParamErr.Error());
  }
  return ReturnSuccess();
}

http::HttpReply CommonService::BatchAddAreaHandler(const Ctx& ctx,
                                                   const http::HttpRequest& req) const {
  int64_t site_id = 0;
  auto wb = OpenImport(ctx, req, &site_id);
  if (!wb.ok()) return ReturnErr(wb.error());
  auto names = GetAreaFromExcel(*wb);
  if (!names.ok()) {
    log::Warn(ctx, "err", names.error());
    return ReturnErr(names.error());
  }
  // No row type is built as for tags: the names go to the use case as they were read, with site_id
  // beside them.
  if (Error e = deps_.areas->BatchAddVideoArea(Ctx::Background(), *names, site_id)) {
    log::Warn(ctx, "err", e);
    return ReturnErr(xerror::RequestParamErr.Error());
  }
  return ReturnSuccess();
}

http::HttpReply CommonService::SendTemplate(const Ctx& ctx, const std::string& name) const {
  std::string path = deps_.template_dir + name;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // The whole file is read before a reply is built, so a failure halfway still answers as the
  // system error and not as a cut-off download.
  std::string bytes;
  bool ok = fd >= 0;
  if (ok) {
    char buf[64 * 1024];
    while (true) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      // A negative count other than EINTR is an error, 0 is the end of the file; both leave the
      // loop and reach the close below it.
      if (n < 0) ok = false;
      if (n <= 0) break;
      bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
  }
  if (!ok) {
    log::Warn(ctx, "err", "open " + path + ": " + std::strerror(errno));
    return ReturnErr(xerror::SystemErr.Error());
  }
  http::HttpReply r;
  r.status = 200;
  r.SetHeader("Content-Type", "application/octect-stream");
  r.SetHeader("Content-Disposition", "attachment;filename=\"" + name + "\"");
  r.body = std::move(bytes);
  return r;
}

http::HttpReply CommonService::GetTagTemplate(const Ctx& ctx, const http::HttpRequest&) const {
  // A fixed name: nothing from the request reaches the path.
  return SendTemplate(ctx, "tag.xlsx");
}

http::HttpReply CommonService::GetAreaTemplate(const Ctx& ctx, const http::HttpRequest&) const {
  return SendTemplate(ctx, "area.xlsx");
}

}  // namespace lr::service::common
