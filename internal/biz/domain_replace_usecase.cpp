/*
 * Works in two modes over the same seven kinds of address: one asks the repository for a count,
 * the other loads the matching rows, edits them in memory and stores them one by one. Most kinds
 * share a loop that takes a rewrite and a store function; play sources have their own, because
 * their rewrite can fail for a single row. No transaction spans the rows here, so updates already
 * stored stay when a later one fails.
 */
#include "internal/biz/domain_replace_usecase.h"

#include <string>
#include <utility>

#include "common/log/log.h"
#include "internal/biz/play_url_rewrite.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

// Every occurrence, left to right without overlap; the inserted text is not searched again.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  // An empty search text matches at position 0 without moving forward, so the loop below would
  // never end.
  if (from.empty()) return text;
  std::string out;
  size_t pos = 0;
  for (size_t hit = text.find(from); hit != std::string::npos; hit = text.find(from, pos)) {
    // With "a.com" to "b.org" in "a.com/x?u=a.com", the first hit is at 0 and pos becomes 5. The
    // second hit is at 10, so "/x?u=" is copied between the two replacements and pos becomes 15,
    // leaving an empty tail. The result is "b.org/x?u=b.org".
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
    // The store returns an error that tests true on failure, so the count rises just for rows
    // without one. Three rows with one failed update give 2.
    if (!store(row)) ++stored;
  }
  return stored;
}

}  // namespace

DomainReplaceUseCase::DomainReplaceUseCase(std::shared_ptr<const repo::DomainReplaceRepo> repo)
    : repo_(std::move(repo)) {}

Result<int32_t> DomainReplaceUseCase::DomainReplace(const Ctx& ctx,
                                                    const DomainReplaceCmd& cmd) const {
  // The default option 0 also lands here, so a command that leaves the option unset changes data.
  // Callers that want a count must set 1.
  if (cmd.replace_option != 1) {
    auto total = DomainReplaceStart(ctx, cmd);
    // Every failure of the rewrite gets this one message, an unsupported kind included; the count
    // below answers that case with a parameter error instead.
    if (!total.ok()) return xerror::DbOperationErr.ErrWithMsg("替换失败，系统错误，请稍后重试");
    return total;
  }
  const std::string& before = cmd.before_domain;
  int32_t total = 0;
  // The counts come back as plain numbers, so the unsupported kind is the one failure this half
  // can report.
  switch (cmd.replace_type) {
    case kReplaceMoviePlayUrl:
      total = repo_->CountMoviePlayUrlDomain(ctx, before);
      break;
    case kReplacePictureContent:
      total = repo_->CountPictureContentDomain(ctx, before);
      break;
    case kReplaceMovieCover:
      total = repo_->CountMovieCoverDomain(ctx, before);
      break;
    case kReplacePictureCover:
      total = repo_->CountPictureCoverDomain(ctx, before);
      break;
    case kReplaceArticleCover:
      total = repo_->CountArticleCoverDomain(ctx, before);
      break;
    case kReplacePersonCover:
      total = repo_->CountPersonCoverDomain(ctx, before);
      break;
    case kReplaceAdvertisingCover:
      total = repo_->CountAdvertisingCoverDomain(ctx, before);
      break;
    default:
      return xerror::RequestParamErr.ErrWithMsg("替换失败，不支持该替换类型");
  }
  return total;
}

Result<int32_t> DomainReplaceUseCase::DomainReplaceStart(const Ctx& ctx,
                                                         const DomainReplaceCmd& cmd) const {
  const std::string& from = cmd.before_domain;
  const std::string& to = cmd.after_domain;
  const repo::DomainReplaceRepo& repo = *repo_;
  // Both cover addresses are always rewritten, also when only one held the old text.
  auto covers = [&](auto& row) {
    // A new text that contains the old one matches again on a second run: replacing "a.com" by
    // "cdn.a.com" twice leaves "cdn.cdn.a.com".
    row.cover_vertical = ReplaceAll(row.cover_vertical, from, to);
    row.cover_horizontal = ReplaceAll(row.cover_horizontal, from, to);
  };
  switch (cmd.replace_type) {
    case kReplaceMoviePlayUrl: {
      auto rows = repo.MoviePlayUrlDomain(ctx, from);
      // A failed listing returns before any row is written; the other kinds do the same. An empty
      // listing succeeds with 0.
      if (!rows.ok()) return rows.error();
      int32_t stored = 0;
      for (model::Video& row : *rows) {
        // The addresses sit inside a structured document, so the replacement goes through its
        // reader and writer, which can refuse the text.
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
    case kReplacePictureContent: {
      auto rows = repo.PictureContentDomain(ctx, from);
      if (!rows.ok()) return rows.error();
      return RewriteRows(
          *rows, [&](model::PictureChapter& row) { row.url = ReplaceAll(row.url, from, to); },
          [&](const model::PictureChapter& row) { return repo.ReplacePictureContent(ctx, row); });
    }
    case kReplaceMovieCover: {
      auto rows = repo.MovieCoverDomain(ctx, from);
      if (!rows.ok()) return rows.error();
      // The generic covers lambda serves videos, pictures and articles alike, as each has both
      // cover fields.
      return RewriteRows(*rows, covers,
                         [&](const model::Video& row) { return repo.ReplaceMovieCover(ctx, row); });
    }
    case kReplacePictureCover: {
      auto rows = repo.PictureCoverDomain(ctx, from);
      if (!rows.ok()) return rows.error();
      return RewriteRows(*rows, covers, [&](const model::Picture& row) {
        return repo.ReplacePictureCover(ctx, row);
      });
    }
    case kReplaceArticleCover: {
      auto rows = repo.ArticleCoverDomain(ctx, from);
      if (!rows.ok()) return rows.error();
      return RewriteRows(*rows, covers, [&](const model::Article& row) {
        return repo.ReplaceArticleCover(ctx, row);
      });
    }
    case kReplacePersonCover: {
      auto rows = repo.PersonCoverDomain(ctx, from);
      if (!rows.ok()) return rows.error();
      return RewriteRows(
          *rows,
          [&](model::Person& row) {
            // For a person just the vertical cover is rewritten, so the shared covers lambda is
            // not used.
            row.cover_vertical = ReplaceAll(row.cover_vertical, from, to);
          },
          [&](const model::Person& row) { return repo.ReplacePersonCover(ctx, row); });
    }
    case kReplaceAdvertisingCover: {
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
