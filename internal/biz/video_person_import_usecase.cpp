/*
 * Reads the person library file, looks each record up in the given site and adds those not found
 * in one batch. Reading and decoding come first, so a missing or broken file ends the call before
 * settings or persons are looked up. New rows are gathered in memory and get their ids only when
 * the batch is written.
 */
#include "internal/biz/video_person_import_usecase.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "common/log/log.h"
#include "internal/biz/catalogue_rules.h"
#include "internal/biz/collect_put_rules.h"
#include "internal/biz/douban_reply.h"
#include "internal/constant/tables.h"
#include "internal/constant/types.h"
#include "internal/repo/busy.h"
#include "internal/repo/not_found.h"
#include "internal/util/id/drawn_ids.h"
#include "internal/util/timeutil/date.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {

VideoPersonImportUseCase::VideoPersonImportUseCase(
    std::shared_ptr<const repo::PersonRepo> person_repo,
    std::shared_ptr<const repo::SystemConfigRepo> system_repo, std::string library,
    std::shared_ptr<const global::PlatformState> platform)
    : person_repo_(std::move(person_repo)),
      system_repo_(std::move(system_repo)),
      library_(std::move(library)),
      platform_(std::move(platform)) {}

Error VideoPersonImportUseCase::ImportPerson(const Ctx& ctx, int64_t site_id) const {
  std::ifstream in(library_, std::ios::binary);
  if (!in) return xerror::OperationNotSupported.ErrWithMsg("影人库不存在");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  PersonLibrary library;
  // A read that breaks off leaves only a shorter text, so the stream is tested after it has been
  // drained and before the text is decoded.
  if (in.bad()) {
    log::Warn(ctx, "msg", "ImportPerson read err", "file", library_);
    return xerror::SystemErr.Error();
  }
  if (auto read = ReadPersonLibrary(text, &library); !read.ok()) {
    log::Warn(ctx, "msg", "ImportPerson decode err", "err", read.error());
    return xerror::SystemErr.Error();
  }

  // The import runs to its end even when the caller goes away, outside any request transaction.
  const Ctx own = Ctx::Background().WithTrace(ctx.trace_id(), ctx.span_id());
  // Settings are read on the caller's context and once, so all records of an import are judged by
  // the same rules.
  const std::vector<int32_t> rules = PersonConf(ctx, system_repo_.get()).put_rule;
  const bool by_gender = std::find(rules.begin(), rules.end(), kPersonRuleGender) != rules.end();
  const std::string cover_base = platform_->DoubanUrlCover();

  std::vector<model::Person> fresh;
  for (const auto& r : library.records) {
    const int32_t gender = constant::DoubanSexValueOf(r.sex);
    // With the gender rule on, a namesake of another gender does not count as found. With it off,
    // 0 is passed and the gender is not compared. The record's gender is still stored either way.
    auto found = person_repo_->GetPersonByCmd(
        own, {.site_id = site_id, .name = r.name, .gender = by_gender ? gender : 0});
    if (found.ok()) continue;
    // Only a not-found answer makes a record new. Another error ends the import with nothing
    // added, as the batch is written after the loop.
    if (!repo::IsNotFound(found.error())) return found.TakeError();
    model::Person p;
    p.name = r.name;
    p.name_alias = r.more_chinese_aka;
    p.name_eng = r.more_english_aka;
    p.gender = gender;
    p.constellation = r.zodiac;
    p.birthday = r.birthday;
    p.birthplace = r.birthplace;
    p.profession = r.occupation;
    p.cover_vertical = cover_base + r.local_cover;
    p.cover_vertical_type = constant::kImageOutside;
    // Must follow the cover's assignment, since the avatar copies that address.
    p.avatar = p.cover_vertical;
    p.avatar_type = constant::kImageOutside;
    p.status = constant::kStatusEnabled;
    p.site_id = site_id;
    p.created_at = util::NowUnix();
    // Copied rather than read from the clock again, so both times of a new row are equal.
    p.updated_at = p.created_at;
    fresh.push_back(std::move(p));
  }
  // The batch goes in whole or not at all; one that meets a stored id goes again under new ids.
  Error err = util::WithDrawnIds([&](const auto& draw) {
    // Ids are drawn inside the repeated step and written over the former ones, so a second attempt
    // reuses the gathered rows under a full new set. The reference is needed for the ids to reach
    // fresh.
    for (auto& p : fresh) p.id = draw();
    return person_repo_->BatchAddPerson(own, fresh);
  });
  // Another writer holds the database: most likely an import already running.
  if (repo::IsBusy(err)) return xerror::SystemBusy.ErrWithMsg("正在导入中，请稍候再试");
  return err;
}

}  // namespace lr::biz
