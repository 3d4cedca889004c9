/*
 * Assembles the platform information from local state and then lets the official site's reply
 * overwrite it. The local values are set before the exchange, so each early return still has a
 * version and a website to show.
 */
#include "internal/global/contact_info.h"

#include <chrono>

#include "common/text/json_record.h"
#include "internal/global/platform_state.h"
#include "internal/util/httpc/exchange.h"
#include "internal/util/log/app_log.h"

namespace lr::global {
namespace {

// Built once, on the first call, and reused. The contact description comes first because the
// system record's "contacts" list is decoded with it.
const text::JsonRecord<SystemInfoRecord>& SystemInfoFields() {
  using text::JsonScalar;
  static const text::JsonRecord<ContactRecord> contact(
      "Contact", {JsonScalar("contact_type", &ContactRecord::contact_type),
                  JsonScalar("contact_content", &ContactRecord::contact_content)});
  static const text::JsonRecord<SystemInfoRecord> record(
      "SystemInfo", {JsonScalar("version", &SystemInfoRecord::version),
                     JsonScalar("website", &SystemInfoRecord::website),
                     text::JsonRecords("contacts", &SystemInfoRecord::contacts, contact)});
  return record;
}

}  // namespace

std::optional<SystemInfoRecord> GetSystemInfo(const PlatformState& state) {
  SystemInfoRecord info;
  info.version = state.Version();
  info.website = state.GetSrvOfficialWebsiteAddr();

  httpc::Request req;
  // The address is picked again and not taken from info.website, so the two can differ when a site
  // starts or stops answering in between.
  req.url = state.GetSrvOfficialWebsiteAddr() + "/v1/content_management/contact_us";
  req.timeout = std::chrono::seconds(3);
  auto res = httpc::Exchange(req);
  applog::Logger& log = applog::Global();
  const Ctx ctx = Ctx::Background();
  if (!res.ok()) {
    log.Error(ctx, "msg", "GetSystemInfo err: " + res.error().message());
    return info;
  }
  // An exchange can succeed and still break off while the body is read; such a body is not
  // decoded.
  if (res->read_error) {
    log.Error(ctx, "msg", "GetSystemInfo  ReadAll err: " + res->read_error.message());
    return info;
  }
  log.Info(ctx, "msg", "GetSystemInfo body: " + res->body);
  auto read = SystemInfoFields().Decode(res->body, &info);
  if (!read.ok()) {
    log.Error(ctx, "msg", "GetSystemInfo Unmarshal err: " + read.error().message());
    return info;
  }
  // Decoding succeeded but found the JSON null, which is passed on as no information at all.
  if (!*read) return std::nullopt;
  return info;
}

}  // namespace lr::global
