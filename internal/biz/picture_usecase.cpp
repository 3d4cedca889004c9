#include "internal/biz/picture_usecase.h"

#include <chrono>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "internal/biz/pop_windows.h"
#include "internal/constant/types.h"
#include "internal/repo/not_found.h"
#include "internal/util/id/id10.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

constexpr int32_t kModule = constant::kModulePicture;
constexpr size_t kMaxImagesPerChapter = 100;

template <class Req>
model::Picture RowOf(const Req& req) {
  model::Picture row;
  row.name = req.picture_name();
  row.categ_id = req.picture_categ_id();
  row.subcateg_id = req.picture_subcateg_id();
  row.publish_status = req.publish_state();
  row.price = req.picture_price();
  row.price_type = req.picture_price_type();
  row.author = req.picture_author();
  row.status = req.picture_status();
  row.introduction = req.picture_introduction();
  row.cover_vertical = req.picture_cover_vertical();
  row.cover_vertical_type = req.picture_cover_vertical_type();
  row.cover_horizontal = req.picture_cover_horizontal();
  row.cover_horizontal_type = req.picture_cover_horizontal_type();
  row.chapter_count = req.chapters_size();
  row.picture_count = PictureCountOf(req.chapters());
  row.file_type = req.file_type();
  row.keywords = req.picture_keyword();
  return row;
}

template <class Req>
model::Extra ExtraOf(const Req& req, int64_t id, int32_t star) {
  model::Extra e;
  e.res_id = id;
  e.module = kModule;
  e.pop_compensated = req.picture_pop_compensated();
  e.pop_add_star = star;
  e.pop_add_total = req.picture_pop_add_total();
  e.pop_add_day = req.picture_pop_add_day();
  e.pop_add_week = req.picture_pop_add_week();
  e.pop_add_month = req.picture_pop_add_month();
  e.pop_add_people_count = req.picture_pop_add_people_count();
  e.pop_add_view = req.picture_pop_add_view();
  e.pop_add_like = req.picture_pop_add_like();
  e.pop_add_collection = req.picture_pop_add_collection();
  e.pop_add_share_count = req.picture_pop_add_share_count();
  return e;
}

template <class Req>
int64_t AddedPopularity(const Req& req) {
  return req.picture_pop_compensated() == 1 ? req.picture_pop_add_total() : 0;
}

}  // namespace

const ContentModule& PictureModule() {
  static const ContentModule m{.module = kModule,
                               .settings_kind = constant::kCollectAtlasConf,
                               .exists = "图集已存在",
                               .update_missing = "修改图集不存在"};
  return m;
}

int64_t PictureCountOf(const google::protobuf::RepeatedPtrField<picture_api::Chapter>& chapters) {
  int64_t n = 0;
  for (const auto& c : chapters) {
    if (!c.picture_url().empty())
      n += static_cast<int64_t>(SplitEvery(c.picture_url(), '\n').size());
  }
  return n;
}

template <class Req>
Error ValidatePictureRequest(const Req& req) {
  if (Error e = CheckCoins(req.picture_price_type(), req.picture_price())) return e;
  std::unordered_set<int64_t> numbers;
  for (const auto& c : req.chapters()) {
    if (SplitEvery(c.picture_url(), '\n').size() > kMaxImagesPerChapter) {
      return xerror::RequestParamErr.ErrWithMsg("单个章节最多可添加100张图片");
    }
    if (!numbers.insert(c.chapter_no()).second) {
      return xerror::RequestParamErr.ErrWithMsg("章节编号重复");
    }
  }
  return Error();
}
template Error ValidatePictureRequest(const picture_api::AddPictureReq&);
template Error ValidatePictureRequest(const picture_api::UpdatePictureReq&);

PictureUsecase::PictureUsecase(PictureUsecaseDeps deps)
    : picture_repo_(std::move(deps.picture_repo)),
      album_repo_(std::move(deps.album_repo)),
      categ_repo_(std::move(deps.categ_repo)),
      type_repo_(std::move(deps.type_repo)),
      tag_repo_(std::move(deps.tag_repo)),
      extra_repo_(std::move(deps.extra_repo)),
      keyword_repo_(std::move(deps.keyword_repo)),
      system_repo_(std::move(deps.system_repo)),
      data_(std::move(deps.data)) {}

Result<picture_api::PictureListRes> PictureUsecase::PictureList(
    const Ctx& ctx, const picture_api::PictureListReq& req) const {
  repo::GetPictureCmd cmd;
  cmd.status = req.status();
  cmd.categ_id = req.categ_id();
  cmd.subcateg_id = req.subcateg_id();
  cmd.price_type = req.price_type();
  cmd.publish_state = req.publish_state();
  cmd.picture_id = req.picture_id();
  cmd.picture_keyword = req.picture_keyword();
  cmd.site_id = req.site_id();
  cmd.offset = req.offset();
  cmd.limit = req.limit();
  cmd.sort = req.sort();
  cmd.order = req.order();
  auto list = picture_repo_->GetPictureList(ctx, cmd);
  if (!list.ok()) return xerror::DbOperationErr.Error();

  // The album links of the whole page in one read.
  std::vector<int64_t> ids;
  ids.reserve(list->pictures.size());
  for (const auto& p : list->pictures) ids.push_back(p.id);
  auto links = picture_repo_->GetAlbumLinks(ctx, ids);
  if (!links.ok()) return links.TakeError();
  std::unordered_map<int64_t, std::vector<const model::AlbumCollection*>> by_item;
  for (const auto& l : *links) by_item[l.res_id].push_back(&l);

  picture_api::PictureListRes res;
  for (const auto& p : list->pictures) {
    auto* item = res.add_pictures();
    item->set_picture_id(p.id);
    item->set_picture_name(p.name);
    item->set_picture_cover(p.cover_vertical);
    item->set_picture_cover_type(p.cover_vertical_type);
    item->set_picture_categ_id(p.categ_id);
    item->set_picture_categ_name(p.categ_name);
    item->set_picture_subcateg_id(p.subcateg_id);
    item->set_picture_subcateg_name(p.subcateg_name);
    for (const auto* l : by_item[p.id]) {
      auto* a = item->add_picture_album();
      a->set_album_id(l->album_id);
      a->set_album_name(l->album_name);
    }
    item->set_picture_price(p.price);
    item->set_picture_price_type(p.price_type);
    item->set_picture_chapter_count(p.chapter_count);
    item->set_picture_count(p.picture_count);
    item->set_picture_popularity(p.popularity);
    item->set_updated_at(p.updated_at);
    item->set_picture_status(p.status);
  }
  res.set_total(static_cast<int32_t>(list->total));
  return res;
}

Result<std::vector<picture_api::PictureAlbum>> PictureUsecase::GetResAlbum(const Ctx& ctx,
                                                                           int64_t id) const {
  auto links = album_repo_->GetResAlbum(ctx, id);
  if (!links.ok()) return links.TakeError();
  std::vector<picture_api::PictureAlbum> out;
  for (const auto& l : *links) {
    picture_api::PictureAlbum a;
    a.set_album_id(l.album_id);
    a.set_album_name(l.album_name);
    out.push_back(std::move(a));
  }
  return out;
}

Result<picture_api::PictureDetailRes> PictureUsecase::PictureDetail(
    const Ctx& ctx, const picture_api::PictureDetailReq& req) const {
  auto detail = picture_repo_->GetPictureDetail(ctx, req.picture_id());
  if (!detail.ok()) return detail.TakeError();
  auto albums = GetResAlbum(ctx, detail->picture.id);
  if (!albums.ok()) return albums.TakeError();
  auto types = type_repo_->GetResType(ctx, detail->picture.id);
  if (!types.ok()) return types.TakeError();
  auto tags = tag_repo_->GetResTag(ctx, detail->picture.id);
  if (!tags.ok()) return tags.TakeError();
  const auto now = std::chrono::system_clock::now();
  auto day = GetPopDay(ctx, *extra_repo_, req.picture_id(), now);
  if (!day.ok()) return day.TakeError();
  auto week = GetPopWeek(ctx, *extra_repo_, req.picture_id(), now);
  if (!week.ok()) return week.TakeError();
  auto month = GetPopMonth(ctx, *extra_repo_, req.picture_id(), now);
  if (!month.ok()) return month.TakeError();

  const model::Picture& p = detail->picture;
  const model::Extra& x = detail->extra;
  picture_api::PictureDetailRes res;
  res.set_picture_id(p.id);
  res.set_picture_name(p.name);
  res.set_picture_categ_id(p.categ_id);
  res.set_picture_categ_name(p.categ_name);
  res.set_picture_subcateg_id(p.subcateg_id);
  res.set_picture_subcateg_name(p.subcateg_name);
  for (auto& a : *albums) *res.add_picture_album() = std::move(a);
  res.set_publish_state(p.publish_status);
  res.set_picture_author(p.author);
  res.set_picture_introduction(p.introduction);
  res.set_picture_cover_horizontal(p.cover_horizontal);
  res.set_picture_cover_horizontal_type(p.cover_horizontal_type);
  res.set_picture_cover_vertical(p.cover_vertical);
  res.set_picture_cover_vertical_type(p.cover_vertical_type);
  res.set_picture_status(p.status);
  res.set_picture_keyword(p.keywords);
  for (const auto& t : *tags) {
    auto* tag = res.add_picture_tags();
    tag->set_tag_id(t.tag_id);
    tag->set_tag_name(t.tag_name);
  }
  res.set_picture_pop_compensated(x.pop_compensated);
  res.set_picture_pop_add_star(static_cast<float>(x.pop_add_star) / 10.0f);
  res.set_picture_pop_add_total(x.pop_add_total);
  res.set_picture_pop_add_day(x.pop_add_day);
  res.set_picture_pop_add_week(x.pop_add_week);
  res.set_picture_pop_add_month(x.pop_add_month);
  res.set_picture_pop_add_people_count(x.pop_add_people_count);
  res.set_picture_pop_add_view(x.pop_add_view);
  res.set_picture_pop_add_like(x.pop_add_like);
  res.set_picture_pop_add_collection(x.pop_add_collection);
  res.set_picture_pop_add_share_count(x.pop_add_share_count);
  res.set_picture_pop_star(static_cast<float>(x.pop_star) / 10.0f);
  res.set_picture_pop_total(x.pop_total);
  res.set_picture_pop_day(*day);
  res.set_picture_pop_week(*week);
  res.set_picture_pop_month(*month);
  res.set_picture_pop_people_count(x.pop_people_count);
  res.set_picture_pop_view(x.pop_view);
  res.set_picture_pop_like(x.pop_like);
  res.set_picture_pop_collection(x.pop_collection);
  res.set_picture_pop_share_count(x.pop_share_count);
  res.set_file_type(p.file_type);
  for (const auto& c : detail->chapters) {
    auto* ch = res.add_chapters();
    ch->set_picture_url(c.url);
    ch->set_chapter_no(c.number);
    ch->set_chapter_name(c.name);
  }
  res.set_picture_price(p.price);
  res.set_picture_price_type(p.price_type);
  for (const auto& t : *types) {
    auto* ty = res.add_picture_types();
    ty->set_type_id(t.type_id);
    ty->set_type_name(t.type_name);
  }
  return res;
}

Result<bool> PictureUsecase::ExistedPicture(const Ctx& ctx, const picture_api::AddPictureReq& req,
                                            const DuplicateCriteria& c) const {
  repo::GetPictureCountCmd cmd;
  cmd.site_id = req.site_id();
  if (c.category) cmd.categ_id = req.picture_categ_id();
  if (c.author) cmd.author = req.picture_author();
  cmd.name = req.picture_name();
  auto n = picture_repo_->GetPictureCount(ctx, cmd);
  if (!n.ok()) return n.TakeError();
  return *n > 0;
}

Result<bool> PictureUsecase::ExistedUpdatePicture(const Ctx& ctx,
                                                  const picture_api::UpdatePictureReq& req,
                                                  const DuplicateCriteria& c) const {
  auto stored = picture_repo_->GetPictureDetail(ctx, req.picture_id());
  if (!stored.ok()) return stored.TakeError();
  repo::GetPictureCmd cmd;
  cmd.site_id = stored->picture.site_id;
  cmd.name = req.picture_name();
  cmd.limit = 2;
  if (c.category) cmd.categ_id = req.picture_categ_id();
  if (c.author) cmd.author = req.picture_author();
  auto list = picture_repo_->GetPictureList(ctx, cmd);
  if (!list.ok()) return list.TakeError();
  if (list->pictures.size() >= 2) return true;
  return list->pictures.size() == 1 && list->pictures[0].id != req.picture_id();
}

template <class Req>
Error PictureUsecase::WriteAround(const Ctx& ctx, const Req& req, int64_t id, bool update) const {
  if (update || !req.picture_album_ids().empty()) {
    repo::EditResAlbumCmd albums;
    albums.album_ids.assign(req.picture_album_ids().begin(), req.picture_album_ids().end());
    albums.res_id = id;
    albums.module = kModule;
    if (Error e = album_repo_->EditResAlbum(ctx, albums)) {
      if (update && repo::IsNotFound(e)) {
        return xerror::ResourceNotFound.ErrWithMsg(PictureModule().update_missing);
      }
      return e;
    }
  }
  repo::EditResTypeCmd types;
  types.module = kModule;
  types.res_id = id;
  types.type_ids.assign(req.type_ids().begin(), req.type_ids().end());
  if (Error e = type_repo_->EditResType(ctx, types)) return e;
  if (update || !req.picture_tags().empty()) {
    repo::EditResTagCmd tags;
    tags.module = kModule;
    tags.res_id = id;
    for (const auto& t : req.picture_tags()) tags.tags.push_back({t.tag_id(), t.tag_name()});
    if (Error e = tag_repo_->EditResTag(ctx, tags)) return e;
  }
  repo::EditPictureChapterCmd chapters;
  chapters.picture_id = id;
  for (const auto& c : req.chapters()) {
    chapters.chapters.push_back({c.picture_url(), c.chapter_no(), c.chapter_name()});
  }
  if (Error e = picture_repo_->EditChapter(ctx, chapters)) return e;
  repo::EditKeywordCmd words;
  words.keywords = SplitEvery(req.picture_keyword(), ',');
  words.res_id = id;
  words.module = kModule;
  if (Error e = keyword_repo_->EditKeyword(ctx, words)) return e;
  auto star = StoredStar(req.picture_pop_add_star());
  if (!star.ok()) return star.TakeError();
  const model::Extra extra = ExtraOf(req, id, *star);
  return update ? extra_repo_->UpdateExtraAdd(ctx, extra) : extra_repo_->AddExtra(ctx, extra);
}

Result<common_api::CommonRes> PictureUsecase::AddPicture(
    const Ctx& ctx, const picture_api::AddPictureReq& req) const {
  if (Error e = ValidatePictureRequest(req)) return e;
  const int64_t id = util::GenerateId10();
  const DuplicateCriteria criteria = ReadDuplicateCriteria(*system_repo_, PictureModule());
  Error err = data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    auto dup = ExistedPicture(tx, req, criteria);
    if (!dup.ok()) return dup.TakeError();
    if (*dup) return xerror::RequestParamErr.ErrWithMsg(PictureModule().exists);
    model::Picture row = RowOf(req);
    row.id = id;
    row.popularity = AddedPopularity(req);
    row.site_id = req.site_id();
    if (Error e = picture_repo_->AddPicture(tx, &row)) return e;
    return WriteAround(tx, req, id, false);
  });
  if (err) return err;
  return common_api::CommonRes{};
}

Result<common_api::CommonRes> PictureUsecase::UpdatePicture(
    const Ctx& ctx, const picture_api::UpdatePictureReq& req) const {
  if (Error e = ValidatePictureRequest(req)) return e;
  const DuplicateCriteria criteria = ReadDuplicateCriteria(*system_repo_, PictureModule());
  Error err = data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    auto dup = ExistedUpdatePicture(tx, req, criteria);
    if (!dup.ok()) return dup.TakeError();
    if (*dup) return xerror::RequestParamErr.ErrWithMsg(PictureModule().exists);
    model::Picture row = RowOf(req);
    row.id = req.picture_id();
    auto stored = extra_repo_->GetExtra(tx, req.picture_id());
    if (stored.ok()) {
      row.popularity = stored->pop_total + AddedPopularity(req);
    } else if (repo::IsNotFound(stored.error())) {
      row.popularity = AddedPopularity(req);
    } else {
      return stored.TakeError();
    }
    if (Error e = picture_repo_->UpdatePicture(tx, &row)) return e;
    return WriteAround(tx, req, req.picture_id(), true);
  });
  if (err) return err;
  return common_api::CommonRes{};
}

Result<common_api::CommonRes> PictureUsecase::DelPicture(
    const Ctx& ctx, const picture_api::DelPictureReq& req) const {
  const std::vector<int64_t> ids(req.picture_id().begin(), req.picture_id().end());
  if (Error e = picture_repo_->DeletePicture(ctx, ids)) return e;
  return common_api::CommonRes{};
}

}  // namespace lr::biz
