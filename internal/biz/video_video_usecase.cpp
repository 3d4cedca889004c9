/*
 * Lists, shows, adds and updates videos together with their albums, types, tags, credits, keyword
 * rows and popularity record. Reads gather these parts one repository at a time and give up on the
 * first error. Writes check the price first, then run every remaining check and write on the
 * transaction's context, so an error returned midway undoes the earlier steps. The helpers at the
 * top turn one form into the row and the edit commands, which keeps add and update alike; they
 * differ in the duplicate check, the fresh flag and how score and popularity are worked out.
 */
#include "internal/biz/video_video_usecase.h"

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/biz/catalogue_rules.h"
#include "internal/biz/collect_put_rules.h"
#include "internal/biz/keyword_split.h"
#include "internal/biz/score_tenths.h"
#include "internal/biz/stored_extra.h"
#include "internal/constant/types.h"
#include "internal/repo/not_found.h"
#include "internal/util/id/id10.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

// Upper limit for the Douban, IMDb and added scores alike; the star has its own limit, kMaxStar.
constexpr float kMaxScore = 10.0F;

Error BadScore() {
  return xerror::RequestParamErr.ErrWithMsg("无效的评分");
}

// A free video may carry price 0; with another price type a zero price is refused. The returned
// empty Error tests as false, which is how the callers' "if (Error e = ...)" reads success.
Error PriceRule(const model::Video& video) {
  if (video.price_type != constant::kPriceFree && video.price == 0) {
    return xerror::RequestParamErr.ErrWithMsg("金币数不能为0");
  }
  return Error();
}

// Two persons A and B give "A,B", without a space, and an empty list gives an empty text. The
// duplicate check in AddVideo builds its search texts here too, so they have the same form as the
// stored actors and directors columns; changing the separator or order would make the two differ.
std::string JoinNames(const std::vector<repo::SimplePerson>& persons) {
  std::string out;
  for (size_t i = 0; i < persons.size(); ++i) {
    if (i > 0) out += ',';
    out += persons[i].person_name;
  }
  return out;
}

// The columns add and update share; the caller sets id, popularity and score.
Result<model::Video> VideoRow(const VideoForm& form) {
  // Works on a copy because the form is const and is read again afterwards for links and keywords.
  model::Video v = form.video;
  v.actors = JoinNames(form.actors);
  v.directors = JoinNames(form.directors);
  // TenthsOf gives no value for a score it refuses, and that becomes the bad score answer before
  // the row is written.
  const auto douban = TenthsOf(form.score_douban, kMaxScore);
  if (!douban) return BadScore();
  const auto imdb = TenthsOf(form.score_imdb, kMaxScore);
  if (!imdb) return BadScore();
  v.score_douban = *douban;
  v.score_imdb = *imdb;
  return v;
}

// The added score is recorded here whether or not the compensation flag is set; the flag decides
// only whether it counts in the video row's score.
model::Extra VideoExtra(const VideoForm& form, int64_t video_id, int32_t star, int32_t add_score) {
  model::Extra e = FormExtra(form.extra, video_id, constant::kModuleVideo, star);
  e.pop_add_score = add_score;
  return e;
}

// fresh: the video was added in this transaction, so it has no links to replace.
repo::EditResTypeCmd VideoTypes(const VideoForm& form, int64_t id, bool fresh = false) {
  return {
      .module = constant::kModuleVideo, .res_id = id, .type_ids = form.type_ids, .fresh = fresh};
}

repo::EditResTagCmd VideoTags(const VideoForm& form, int64_t id, bool fresh = false) {
  return {.module = constant::kModuleVideo, .res_id = id, .tags = form.tags, .fresh = fresh};
}

repo::EditKeywordCmd VideoKeywords(const VideoForm& form, int64_t id, bool fresh = false) {
  return {.keywords = SplitKeywords(form.video.keywords),
          .res_id = id,
          .module = constant::kModuleVideo,
          .fresh = fresh};
}

// The film's actors, then its directors, each list replacing the stored one.
Error EditCredits(const Ctx& tx, const repo::PersonRepo& persons, const VideoForm& form, int64_t id,
                  bool fresh = false) {
  // A failure on the actors returns before the directors are touched; the type value keeps the two
  // lists apart for the same video.
  if (Error e = persons.EditVideoPerson(tx, {.persons = form.actors,
                                             .video_id = id,
                                             .type = constant::kVideoPersonActor,
                                             .fresh = fresh})) {
    return e;
  }
  return persons.EditVideoPerson(tx, {.persons = form.directors,
                                      .video_id = id,
                                      .type = constant::kVideoPersonDirector,
                                      .fresh = fresh});
}

}  // namespace

VideoVideoUseCase::VideoVideoUseCase(VideoVideoUseCaseDeps deps) : d_(std::move(deps)) {}

Result<VideoPage> VideoVideoUseCase::VideoList(const Ctx& ctx, const repo::GetVideoCmd& cmd) const {
  auto list = d_.video_repo->GetVideoList(ctx, cmd);
  if (!list.ok()) return list.TakeError();
  VideoPage page;
  for (const auto& row : list->videos) {
    // One album lookup per video, in list order, with an entry pushed for each row, so albums[i]
    // belongs to videos[i].
    auto albums = d_.album_repo->GetResAlbum(ctx, row.id);
    if (!albums.ok()) return albums.TakeError();
    page.albums.push_back(std::move(*albums));
  }
  // Moved only after the loop, which still reads the rows from list.
  page.list = std::move(*list);
  return page;
}

Result<VideoView> VideoVideoUseCase::VideoDetail(const Ctx& ctx, int64_t video_id) const {
  VideoView view;
  // The video itself is read first, so when that fails its error is returned and none of the link
  // lookups run.
  auto detail = d_.video_repo->GetVideoDetail(ctx, video_id);
  if (!detail.ok()) return detail.TakeError();
  view.detail = std::move(*detail);
  auto actors = d_.person_repo->GetVideoPerson(
      ctx, {.video_id = video_id, .type = constant::kVideoPersonActor});
  if (!actors.ok()) return actors.TakeError();
  view.actors = std::move(*actors);
  auto directors = d_.person_repo->GetVideoPerson(
      ctx, {.video_id = video_id, .type = constant::kVideoPersonDirector});
  if (!directors.ok()) return directors.TakeError();
  view.directors = std::move(*directors);
  auto albums = d_.album_repo->GetResAlbum(ctx, video_id);
  if (!albums.ok()) return albums.TakeError();
  view.albums = std::move(*albums);
  auto types = d_.type_repo->GetResType(ctx, video_id);
  if (!types.ok()) return types.TakeError();
  view.types = std::move(*types);
  auto tags = d_.tag_repo->GetResTag(ctx, video_id);
  if (!tags.ok()) return tags.TakeError();
  view.tags = std::move(*tags);
  const auto now = std::chrono::system_clock::now();
  auto pop = GetPopWindows(ctx, *d_.extra_repo, video_id, now);
  if (!pop.ok()) return pop.TakeError();
  view.pop = *pop;
  return view;
}

Error VideoVideoUseCase::AddVideo(const Ctx& ctx, const VideoForm& form) const {
  const model::Video& sent = form.video;
  if (Error e = PriceRule(sent)) return e;
  // Read before the transaction opens: a pool of one connection would otherwise wait on itself.
  const std::vector<int32_t> rules = VideoPutInRules(ctx, d_.system_repo.get());
  return d_.data->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    // Site and name are always compared; each stored rule fills in one more field of the count.
    // With no rules, a second video of the same name on the same site is refused.
    repo::GetVideoCountCmd dup{.site_id = sent.site_id, .name = sent.name};
    for (const int32_t rule : rules) {
      switch (rule) {
        case kVideoRuleCategory:
          dup.categ_id = sent.categ_id;
          break;
        case kVideoRuleActors:
          dup.actor_str = JoinNames(form.actors);
          break;
        case kVideoRuleDirectors:
          dup.director_str = JoinNames(form.directors);
          break;
        case kVideoRuleYear:
          dup.year = sent.year;
          break;
        case kVideoRuleArea:
          dup.area = sent.area;
          break;
        case kVideoRuleLanguage:
          dup.lang = sent.lang;
          break;
        // A rule number that matches no case leaves the count unchanged.
        default:
          break;
      }
    }
    auto n = d_.video_repo->GetVideoCount(tx, dup);
    if (!n.ok()) return n.TakeError();
    if (*n > 0) return xerror::RequestParamErr.ErrWithMsg("影片已存在");
    // Checked ahead of the first write, as the value goes into both the row and the popularity
    // record.
    const auto add_score = TenthsOf(form.pop_add_score, kMaxScore);
    if (!add_score) return BadScore();
    const bool counts = form.extra.pop_compensated == constant::kCompensated;
    auto row = VideoRow(form);
    if (!row.ok()) return row.TakeError();
    row->id = util::GenerateId10();
    // With the compensation flag set, the new row takes the added score as its score; otherwise it
    // starts at 0.
    row->score = counts ? *add_score : 0;
    row->popularity = AddedPopularity(form.extra);
    // The repository draws again when another process holds the id; the rows around the video
    // take the id it was stored under.
    if (Error e = d_.video_repo->AddVideo(tx, &*row)) return e;
    const int64_t id = row->id;
    // A new video has no links to remove, so an empty album list needs no call; the tags below are
    // treated the same way. UpdateVideo makes both calls even for empty lists, because there they
    // clear the stored links.
    if (!form.album_ids.empty()) {
      repo::EditResAlbumCmd albums{
          .album_ids = form.album_ids, .res_id = id, .module = constant::kModuleVideo};
      if (Error e = d_.album_repo->EditResAlbum(tx, albums)) return e;
    }
    if (Error e = EditCredits(tx, *d_.person_repo, form, id, true)) return e;
    if (Error e = d_.type_repo->EditResType(tx, VideoTypes(form, id, true))) return e;
    if (!form.tags.empty()) {
      if (Error e = d_.tag_repo->EditResTag(tx, VideoTags(form, id, true))) return e;
    }
    if (Error e = d_.keyword_repo->EditKeyword(tx, VideoKeywords(form, id, true))) return e;
    // The star is checked only here, after the other writes; a bad one still leaves nothing
    // stored, since the error undoes the transaction.
    const auto star = TenthsOf(form.pop_add_star, kMaxStar);
    if (!star) return BadStar();
    return d_.extra_repo->AddExtra(tx, VideoExtra(form, id, *star, *add_score));
  });
}

Error VideoVideoUseCase::UpdateVideo(const Ctx& ctx, const VideoForm& form) const {
  if (Error e = PriceRule(form.video)) return e;
  const int64_t id = form.video.id;
  return d_.data->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    const bool counts = form.extra.pop_compensated == constant::kCompensated;
    // Read before anything is written: the popularity and score below depend on the old record,
    // which UpdateExtraAdd changes in the last step.
    auto found = FindExtra(tx, *d_.extra_repo, id);
    if (!found.ok()) return found.TakeError();
    const std::optional<model::Extra>& extra = *found;
    const int64_t popularity = UpdatedPopularity(extra, AddedPopularity(form.extra));
    auto row = VideoRow(form);
    if (!row.ok()) return row.TakeError();
    const auto add_score = TenthsOf(form.pop_add_score, kMaxScore);
    if (!add_score) return BadScore();
    int32_t score = counts ? *add_score : 0;
    if (extra) {
      // With a record present, the score never falls: for a stored 60, a compensated 75 gives 75,
      // a compensated 40 keeps 60, and without the flag it stays 60. Without a record, the line
      // above applies, giving the added score or 0.
      score = (counts && extra->pop_score < *add_score) ? *add_score : extra->pop_score;
    }
    row->popularity = popularity;
    row->score = score;
    if (Error e = d_.video_repo->UpdateVideo(tx, &*row)) return e;
    Error albums = d_.album_repo->EditResAlbum(
        tx, {.album_ids = form.album_ids, .res_id = id, .module = constant::kModuleVideo});
    // A not-found error from the album step is answered as a missing video, and the row update
    // before it is undone; other errors pass through unchanged.
    if (repo::IsNotFound(albums)) return xerror::ResourceNotFound.ErrWithMsg("影片不存在");
    if (albums) return albums;
    // From here on fresh keeps its default of false, so the stored types, tags, credits and
    // keywords are replaced by the form's lists.
    if (Error e = d_.type_repo->EditResType(tx, VideoTypes(form, id))) return e;
    if (Error e = d_.tag_repo->EditResTag(tx, VideoTags(form, id))) return e;
    if (Error e = EditCredits(tx, *d_.person_repo, form, id)) return e;
    if (Error e = d_.keyword_repo->EditKeyword(tx, VideoKeywords(form, id))) return e;
    const auto star = TenthsOf(form.pop_add_star, kMaxStar);
    if (!star) return BadStar();
    return d_.extra_repo->UpdateExtraAdd(tx, VideoExtra(form, id, *star, *add_score));
  });
}

}  // namespace lr::biz
