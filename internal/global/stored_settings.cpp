/*
 * Installs two callbacks in the platform state, each of which queries the settings table whenever
 * it is called and keeps no copy of the result. Both go through one helper that separates a failed
 * read, given as nullopt, from a missing row, given as default values.
 */
#include "internal/global/stored_settings.h"

#include <optional>
#include <string>
#include <utility>

#include "common/pbutil/plain_json.h"
#include "internal/constant/types.h"
#include "internal/repo/not_found.h"
#include "internal/util/log/app_log.h"
#include "lumenreel/v1/system/system.pb.h"

namespace lr::global {
namespace {

namespace system_api = ::api::duvevi_vovi::v1::system;

// The stored document of the kind over doc; false when the row could not be read.
template <class Doc>
bool ReadDoc(const repo::SystemConfigRepo& settings, applog::Logger& log, int32_t kind, Doc* doc) {
  const Ctx ctx = Ctx::Background();
  auto row = settings.GetSystemConf(ctx, repo::GetSystemConfCmd{0, kind});
  // Not found returns true with doc untouched, so the caller goes on with its freshly built
  // message.
  if (!row.ok()) return repo::IsNotFound(row.error());  // logged by the repository
  auto read = pbutil::DecodePlain(row->value, doc);
  if (!read.ok()) log.Error(ctx, "module", "global", "msg", read.error().message());
  return true;
}

}  // namespace

void ReadStoredSettings(PlatformState& state,
                        std::shared_ptr<const repo::SystemConfigRepo> settings,
                        std::shared_ptr<applog::Logger> log) {
  // Copies both pointers, since the second lambda moves them; the captures keep the repository and
  // logger alive as long as the callback.
  state.SetStationCodeSource([settings, log]() -> std::optional<std::string> {
    system_api::BaseConfSet base;
    if (!ReadDoc(*settings, *log, constant::kBaseConf, &base)) return std::nullopt;
    return base.cms_code();
  });
  state.SetFilmDataSource(
      [settings = std::move(settings), log = std::move(log)]() -> std::optional<StoredFilmData> {
        system_api::GetMovieSetReq movie;
        if (!ReadDoc(*settings, *log, constant::kGetMovieConf, &movie)) return std::nullopt;
        return StoredFilmData{movie.interface_type(), movie.douban_movie_addr(),
                              movie.douban_person_addr(), movie.douban_cover_addr()};
      });
}

}  // namespace lr::global
