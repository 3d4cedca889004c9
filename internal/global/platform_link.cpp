#include "internal/global/platform_link.h"

#include <exception>
#include <fstream>
#include <source_location>
#include <sstream>
#include <utility>
#include <vector>

#include "common/ipparser/ipparser.h"
#include "common/pbutil/plain_json.h"
#include "internal/constant/types.h"
#include "internal/global/config_gateways.h"
#include "internal/global/host_os.h"
#include "internal/global/platform_state.h"
#include "internal/global/signature.h"
#include "internal/server/contract/operation.h"
#include "internal/util/httpc/exchange.h"
#include "internal/util/log/app_log.h"
#include "lumenreel/v1/common/gateway.pb.h"
#include "lumenreel/v1/system/system.pb.h"

namespace lr::global {
namespace {

namespace gw = ::api::duvevi_vovi::v1::common;
namespace system_api = ::api::duvevi_vovi::v1::system;

constexpr int32_t kReportedPort = 8081;
constexpr std::chrono::seconds kLookupTimeout{5};
constexpr std::chrono::seconds kReportTimeout{5};

// A list as the link's log lines print it: "[a b c]".
std::string ListText(const std::vector<std::string>& list) {
  std::string out = "[";
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ' ';
    out += list[i];
  }
  return out + "]";
}

// The whole content of the file, unchanged; empty when it cannot be read.
std::string ReadVersionFile() {
  std::ifstream in(".version", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The main address first (kept even when empty), then the alternates; a kind the reply lacks
// gives one empty address.
std::vector<std::string> DomainList(const gw::GetDomainConfigRes& res, const std::string& kind) {
  auto it = res.domain().find(kind);
  if (it == res.domain().end()) return {""};
  std::vector<std::string> out{it->second.main_domain()};
  for (const auto& alt : it->second.alternate_domains()) out.push_back(alt);
  return out;
}

std::shared_ptr<const CmsConnectContent> ContentOf(const gw::CMSServerConnectRes& res) {
  auto c = std::make_shared<CmsConnectContent>();
  c->enable = res.enable();
  c->remark = res.remark();
  const gw::ServerVersion& v = res.version();
  c->version =
      ServerVersion{v.version_name(), v.version_code(), v.source_address(), v.version_content()};
  return c;
}

// The holder's last status reply, as the others find it in the shared cache. It outlives a few
// reports, so a holder that ended leaves the others on its last reply until one takes over.
constexpr char kSharedReplyKey[] = "last";
constexpr std::chrono::minutes kSharedReplyLife{5};

// The link's own lines carry "module" "global" and the caller's position.
void LogError(applog::Logger& log, const std::string& msg,
              std::source_location loc = std::source_location::current()) {
  const Ctx ctx = Ctx::Background();
  log.Error(lr::log::Site(ctx, loc), "module", "global", "msg", msg);
}
void LogInfo(applog::Logger& log, const std::string& msg,
             std::source_location loc = std::source_location::current()) {
  const Ctx ctx = Ctx::Background();
  log.Info(lr::log::Site(ctx, loc), "module", "global", "msg", msg);
}

// Decodes the stored document of a settings kind over doc; no row leaves doc as it is.
template <class Doc>
void ReadSettings(const repo::SystemConfigRepo& settings, applog::Logger& log, int32_t kind,
                  Doc* doc) {
  auto row = settings.GetSystemConf(Ctx::Background(), repo::GetSystemConfCmd{0, kind});
  if (!row.ok()) return;  // the repository has logged it
  auto read = pbutil::DecodePlain(row->value, doc);
  if (!read.ok()) LogError(log, read.error().message());
}

}  // namespace

Global::Global(LinkDeps deps, LinkSettings settings)
    : deps_(std::move(deps)), settings_(std::move(settings)) {}

Global::~Global() {
  Stop();
}

void Global::Stop() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
    wake_.notify_all();
  }
  if (lookup_loop_.joinable()) lookup_loop_.join();
  if (report_loop_.joinable()) report_loop_.join();
  // Another process takes the reports over at its next try.
  if (deps_.lease) deps_.lease->Release();
}

bool Global::Holding() {
  if (!deps_.lease) return true;
  const int now = deps_.lease->Hold(Ctx::Background()) ? 1 : 0;
  const int before = holding_.exchange(now);
  // The first answer is start-up's and goes unsaid; a change after it is logged.
  if (before >= 0 && before != now) {
    LogInfo(*deps_.log, now == 1 ? "platform link lease taken: this process reports"
                                 : "platform link lease lost: another process reports");
  }
  return now == 1;
}

bool Global::Pause(std::chrono::milliseconds pause) {
  std::unique_lock lock(mu_);
  return wake_.wait_for(lock, pause, [this] { return stopping_.load(); });
}

void Global::Loop(const char* name, std::chrono::milliseconds pause, Error (Global::*run)(),
                  const char* failure_text, Error (Global::*follow)()) {
  applog::Logger& log = *deps_.log;
  try {
    while (!stopping_) {
      // Only the lease's holder runs; the others look again now and then.
      if (!Holding()) {
        if (follow != nullptr) {
          if (Error err = (this->*follow)(); err && !stopping_) {
            LogError(log, failure_text + err.message());
          }
        }
        if (Pause(settings_.lease_every)) return;
        continue;
      }
      if (Error err = (this->*run)(); err && !stopping_) {
        LogError(log, failure_text + err.message());
      }
      if (Pause(pause)) return;
    }
  } catch (const std::exception& e) {
    LogError(log, std::string(name) + " error: " + e.what());
  } catch (...) {
    LogError(log, std::string(name) + " error: unknown fault");
  }
}

void Global::CronGetConfigGateway() {
  if (lookup_loop_.joinable()) return;
  lookup_loop_ = std::thread([this] {
    Loop("CronGetConfigGateway", settings_.lookup_every, &Global::GetConfigGateway,
         "获取配置分发信息失败 error: ");
  });
}

void Global::CronDataReport() {
  if (report_loop_.joinable()) return;
  report_loop_ = std::thread([this] {
    Loop("CronDataReport", settings_.report_every, &Global::GetDataReport,
         "数据上报失败 error: ", &Global::FollowDataReport);
  });
}

Error Global::GetConfigGateway() {
  applog::Logger& log = *deps_.log;
  PlatformState& state = *deps_.state;
  system_api::GetMovieSetReq movie;
  ReadSettings(*deps_.settings, log, constant::kGetMovieConf, &movie);

  gw::GetDomainConfigReq req;
  for (auto kind : {gw::Domain_Type_Data_Report, gw::Domain_Type_Webmaster, gw::Domain_Type_Douban,
                    gw::Domain_Type_Official}) {
    req.add_types(kind);
  }
  const std::string body = contract::PrintPlain(req);

  std::optional<httpc::Response> answer;
  AddrList config = state.SrvConfigAddrs();
  for (const std::string& entry : *config) {
    const std::string url = entry + "/v1/config/domain";
    LogInfo(log, "获取视频平台配置网关请求地址: " + url + " ");
    httpc::Request post = httpc::PostJson(url, body, kLookupTimeout);
    post.cancel = &stopping_;
    auto res = httpc::Exchange(post);
    if (!res.ok()) {
      LogError(log, "获取视频平台配置网关失败: " + res.error().message());
      if (stopping_) break;
      continue;
    }
    answer = std::move(*res);
    break;
  }
  if (!answer || answer->status != 200) return Error::Plain("请求配置网关失败");
  if (answer->read_error) return answer->read_error;

  gw::GetDomainConfigRes res;
  auto read = pbutil::DecodePlain(answer->body, &res);
  if (!read.ok()) return read.TakeError();
  // An empty object is a domain map without entries; only an absent one or a null fails.
  if (read->given.empty()) return Error::Plain("GetConfigGateway domain is empty");

  std::vector<std::string> data_report = DomainList(res, "data_report");
  std::vector<std::string> webmaster = DomainList(res, "webmaster");
  std::vector<std::string> douban = DomainList(res, "douban");
  std::vector<std::string> official = DomainList(res, "official");
  LogInfo(log, "视频平台数据上报网关地址: " + ListText(data_report));
  LogInfo(log, "视频平台站长运维平台网关地址: " + ListText(webmaster));
  LogInfo(log, "视频平台豆瓣接口网关地址: " + ListText(douban));
  LogInfo(log, "视频平台官网网关地址: " + ListText(official));
  state.SetSrvDataReportGatewayAddrs(std::move(data_report));
  state.SetSrvStationMasterGatewayAddrs(std::move(webmaster));
  state.SetSrvDoubanServerAddrs(douban);
  state.SetSrvOfficialWebsiteAddrs(std::move(official));

  if (movie.interface_type() == 1) {
    state.SetDoubanUrls(
        {movie.douban_movie_addr(), movie.douban_person_addr(), movie.douban_cover_addr()});
  } else {
    // Each address is a pick of its own, as a reader of one of them would make it.
    const std::string video = PickAddr(douban, &stopping_) + "/api/v1/movies";
    const std::string person = PickAddr(douban, &stopping_) + "/api/v1/persons";
    const std::string cover = PickAddr(douban, &stopping_);
    state.SetDoubanUrls({video, person, cover}, true);
  }
  return {};
}

Error Global::GetDataReport() {
  applog::Logger& log = *deps_.log;
  PlatformState& state = *deps_.state;
  const std::string url =
      PickAddr(*state.SrvDataReportGatewayAddrs(), &stopping_) + "/v1/cms_server/connect";
  auto signature = MakeSignature(deps_.link_key, state.CmsStationCheckCode());
  if (!signature.ok()) return signature.TakeError();

  const std::string ip = state.LocalIp();
  std::string location = ip;
  auto where = ipparser::Search(ip);
  if (!where.ok()) {
    LogError(log, where.error().message());
  } else {
    location = where->country_cn + " " + where->city;
  }

  gw::CMSServerConnectReq req;
  req.set_signature(*signature);
  req.set_os(settings_.host_os ? settings_.host_os() : HostOs());
  req.set_version_name(state.Version());
  req.set_ip(ip);
  req.set_port(kReportedPort);
  req.set_location(location);
  httpc::Request post = httpc::PostJson(url, contract::PrintPlain(req), kReportTimeout);
  post.cancel = &stopping_;
  auto res = httpc::Exchange(post);
  if (!res.ok()) {
    LogError(log, "GetDataReport err: " + res.error().message());
    return res.TakeError();
  }
  if (res->read_error) return res->read_error;
  LogInfo(log, "数据上报服务信息返回: " + res->body);

  gw::CMSServerConnectRes reply;
  auto read = pbutil::DecodePlain(res->body, &reply);
  if (!read.ok()) {
    LogError(log, "Unmarshal GetDataReport res err: " + read.error().message());
    return read.TakeError();
  }
  // The HTTP status is not examined: any reply that carries a version is taken whole.
  if (read->present && reply.has_version()) {
    state.SetCmsConnectContent(ContentOf(reply));
    if (deps_.shared) {
      if (Error err = deps_.shared->Set(repo::KeySpace::kLinkStatus, kSharedReplyKey, res->body,
                                        kSharedReplyLife)) {
        LogError(log, "share GetDataReport res err: " + err.message());
      }
    }
  }
  return {};
}

Error Global::FollowDataReport() {
  if (!deps_.shared) return {};
  auto body = deps_.shared->GetText(repo::KeySpace::kLinkStatus, kSharedReplyKey);
  if (!body.ok()) return body.TakeError();
  if (!body->has_value()) return {};  // nothing reported lately: the last reply stays in force
  gw::CMSServerConnectRes reply;
  auto read = pbutil::DecodePlain(**body, &reply);
  if (!read.ok()) return read.TakeError();
  if (read->present && reply.has_version()) deps_.state->SetCmsConnectContent(ContentOf(reply));
  return {};
}

Result<std::unique_ptr<Global>> InitGlobalInfo(const std::string& srv_configure, LinkDeps deps,
                                               LinkSettings settings) {
  applog::Logger& log = *deps.log;
  PlatformState& state = *deps.state;
  if (srv_configure.empty()) return Error::Plain("配置分发地址未配置");
  auto entries = DecryptCG(srv_configure, deps.link_key, log);
  if (!entries.ok()) return entries.TakeError();
  state.SetSrvConfigAddrs(std::move(*entries));

  system_api::BaseConfSet base;
  ReadSettings(*deps.settings, log, constant::kBaseConf, &base);
  state.SetCmsStationCheckCode(base.cms_code());

  if (state.Version().empty()) state.SetVersion(ReadVersionFile());

  const util::LocalIP local = settings.local_ip ? settings.local_ip() : util::GetLocalIP();
  if (local.error) LogError(log, local.error.message());
  state.SetLocalIp(local.ip);

  auto link = std::make_unique<Global>(std::move(deps), std::move(settings));
  if (Error err = link->GetConfigGateway()) {
    LogError(log, "获取视频平台配置分发网关信息失败: " + err.message());
    return std::unique_ptr<Global>();
  }
  // Without the lease another process sends the reports; this one takes over should that end.
  if (link->Holding()) {
    if (Error err = link->GetDataReport()) {
      LogError(log, "获取视频平台数据上报接口失败: " + err.message());
    }
  }
  link->CronGetConfigGateway();
  link->CronDataReport();
  return link;
}

}  // namespace lr::global
