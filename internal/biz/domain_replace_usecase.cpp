#include "internal/biz/domain_replace_usecase.h"

#include <string>
#include <utility>

#include "common/log/log.h"
#include "internal/biz/play_url_rewrite.h"
#include "internal/xerror/xerror.h"
#include "lumenreel/v1/system/system.pb.h"

namespace lr::biz {
namespace {

namespace system_api = ::api::duvevi_vovi::v1::system;

// Every occurrence, left to right without overlap; the inserted text is not searched again.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  std::string out;
  size_t pos = 0;
  for (size_t hit = text.find(from); hit != std::string::npos; hit = text.find(from, pos)) {
    out.append(text, pos, hit - pos);
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text, pos, std::string::npos);
  return out;
}

// Rewrites each row in memory and stores it; the rows whose update succeeded.
template <class Row, class Rewrite, class Store>
int32_t RewriteRows(std::vector<Row>& rows, const Rewrite& rewrite, const Store& store) {
  int32_t stored = 0;
  for (Row& row : rows) {
    rewrite(row);
    if (!store(row)) ++stored;
  }
  return stored;
}

}  // namespace

DomainReplaceUseCase::DomainReplaceUseCase(std::shared_ptr<const repo::DomainReplaceRepo> repo)
    : repo_(std::move(repo)) {}

Result<system_api::DomainReplaceRes> DomainReplaceUseCase::DomainReplace(
    const Ctx& ctx, const system_api::DomainReplaceReq& req) const {
  system_api::DomainReplaceRes res;
  if (req.replace_option() != 1) {
    auto total = DomainReplaceStart(ctx, req);
    if (!total.ok()) return xerror::DbOperationErr.ErrWithMsg("替换失败，系统错误，请稍后重试");
    res.set_total(*total);
    return res;
  }
  const std::string& before = req.before_domain();
  int32_t total = 0;
  switch (req.replace_type()) {
    case system_api::Movie:
      total = repo_->CountMoviePlayUrlDomain(ctx, before);
      break;
    case system_api::Picture:
      total = repo_->CountPictureContentDomain(ctx, before);
      break;
    case system_api::MovieCover:
      total = repo_->CountMovieCoverDomain(ctx, before);
      break;
    case system_api::PictureCover:
      total = repo_->CountPictureCoverDomain(ctx, before);
      break;
    case system_api::ArticleCover:
      total = repo_->CountArticleCoverDomain(ctx, before);
      break;
    case system_api::PersonCover:
      total = repo_->CountPersonCoverDomain(ctx, before);
      break;
    case system_api::AdvCover:
      total = repo_->CountAdvertisingCoverDomain(ctx, before);
      break;
    default:
      return xerror::RequestParamErr.ErrWithMsg("替换失败，不支持该替换类型");
  }
  res.set_total(total);
  return res;
}

Result<int32_t> DomainReplaceUseCase::DomainReplaceStart(
    const Ctx& ctx, const system_api::DomainReplaceReq& req) const {
  const std::string& from = req.before_domain();
  const std::string& to = req.after_domain();
  const repo::DomainReplaceRepo& repo = *repo_;
  // Both cover addresses are always rewritten, also when only one held the old text.
  auto covers = [&](auto& row) {
    row.cover_vertical = ReplaceAll(row.cover_vertical, from, to);
    row.cover_horizontal = ReplaceAll(row.cover_horizontal, from, to);
  };
  switch (req.replace_type()) {
    case system_api::Movie: {
      auto rows = repo.MoviePlayUrlDomain(ctx, from);
      if (!rows.ok()) return rows.error();
      int32_t stored = 0;
      for (model::Video& row : *rows) {
        auto text = ReplacePlayUrlAddresses(row.play_url, from, to);
        if (!text.ok()) {
          // Not a play-source document: left as it is rather than edited as raw text.
          log::Warn(ctx, "msg", "play sources not rewritten", "id", row.id, "err", text.error());
          continue;
        }
        row.play_url = std::move(*text);
        if (!repo.ReplaceMoviePlayUrl(ctx, row)) ++stored;
      }
      return stored;
    }
    case system_api::Picture: {
      auto rows = repo.PictureContentDomain(ctx, from);
      if (!rows.ok()) return rows.error();
      return RewriteRows(
          *rows, [&](model::PictureChapter& row) { row.url = ReplaceAll(row.url, from, to); },
          [&](const model::PictureChapter& row) { return repo.ReplacePictureContent(ctx, row); });
    }
    case system_api::MovieCover: {
      auto rows = repo.MovieCoverDomain(ctx, from);
      if (!rows.ok()) return rows.error();
      return RewriteRows(*rows, covers,
                         [&](const model::Video& row) { return repo.ReplaceMovieCover(ctx, row); });
    }
    case system_api::PictureCover: {
      auto rows = repo.PictureCoverDomain(ctx, from);
      if (!rows.ok()) return rows.error();
      return RewriteRows(*rows, covers, [&](const model::Picture& row) {
        return repo.ReplacePictureCover(ctx, row);
      });
    }
    case system_api::ArticleCover: {
      auto rows = repo.ArticleCoverDomain(ctx, from);
      if (!rows.ok()) return rows.error();
      return RewriteRows(*rows, covers, [&](const model::Article& row) {
        return repo.ReplaceArticleCover(ctx, row);
      });
    }
    case system_api::PersonCover: {
      auto rows = repo.PersonCoverDomain(ctx, from);
      if (!rows.ok()) return rows.error();
      return RewriteRows(
          *rows,
          [&](model::Person& row) {
            row.cover_vertical = ReplaceAll(row.cover_vertical, from, to);
          },
          [&](const model::Person& row) { return repo.ReplacePersonCover(ctx, row); });
    }
    case system_api::AdvCover: {
      auto rows = repo.AdvertisingCoverDomain(ctx, from);
      if (!rows.ok()) return rows.error();
      return RewriteRows(
          *rows, [&](model::Advertising& row) { row.image = ReplaceAll(row.image, from, to); },
          [&](const model::Advertising& row) { return repo.ReplaceAdvertisingCover(ctx, row); });
    }
    default:
      return xerror::RequestParamErr.ErrWithMsg("不支持该替换类型");
  }
}

}  // namespace lr::biz
