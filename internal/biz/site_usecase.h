// The site use case: one instance, made at start-up, behind the site service. It lists the
// sites with their content counts, reads, adds, edits, moves and deletes them, and switches
// the status of items of every kind.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/biz/content_check.h"
#include "internal/repo/admin_repo.h"
#include "internal/repo/content_counters.h"
#include "internal/repo/option_repo.h"
#include "internal/repo/site_repo.h"
#include "internal/repo/transactor.h"
#include "internal/repo/video_repo.h"

namespace lr::biz {

// The language and year lists every new site starts with.
inline constexpr char kDefaultLangs[] = "中文,粤语,英文,韩文,日文,意大利,其它";
inline constexpr char kDefaultYears[] =
    "2022,2021,2020,2019,2018,2017,2016,2015,2014,2013,2012,2011,2010,2009,2008,2007,2006,2005,"
    "2004,2003,2002,2001,2000,1999,1998,1997,1996,1995,1994,1993,1992,1991,1990,1989,1988,1987,"
    "1986,1985,1984,1983,1982,1981,1980";
// Live sites at most.
inline constexpr int64_t kMaxSites = 100;

// What the use case works with, taken once at start-up (the shared instances).
struct SiteUseCaseDeps {
  std::shared_ptr<const repo::SiteRepo> site_repo;
  std::shared_ptr<const repo::VideoRepo> video_repo;
  std::shared_ptr<const repo::OptionRepo> option_repo;
  std::shared_ptr<const repo::PictureCounter> picture_repo;
  std::shared_ptr<const repo::ArticleCounter> article_repo;
  std::shared_ptr<const repo::AdminRepo> admin_repo;
  std::shared_ptr<const repo::CollectTaskCounter> collect_repo;
  std::shared_ptr<const ContentCheck> content_check;  // the platform's consent to a delete
  std::shared_ptr<const repo::Transactor> data;       // ExecTx
};

// A site with its enabled videos, atlases and articles and its running collection tasks.
struct CountedSite {
  model::Site site;
  int64_t videos = 0;
  int64_t pictures = 0;
  int64_t articles = 0;
  int64_t tasks = 0;
};

struct CountedSiteList {
  std::vector<CountedSite> sites;
  int64_t total = 0;
};

class SiteUseCase final {
 public:
  explicit SiteUseCase(SiteUseCaseDeps deps);

  // One page, highest position first, each site with its counts. Any failing count fails the
  // whole list.
  Result<CountedSiteList> ListSite(const Ctx& ctx, const repo::GetSiteCmd& cmd) const;
  // A missing or deleted site: the data layer's record-not-found.
  Result<model::Site> SiteDetail(const Ctx& ctx, int64_t site_id) const;
  // row carries the name, type, status, introduction and icon. In one transaction: the
  // caller's account as creator, the limit of 100, the site after the highest position, its
  // default language and year lists. All or nothing.
  Error AddSite(const Ctx& ctx, model::Site row) const;
  // row.order above 0 only moves the site; otherwise its name, status, introduction and icon
  // are written. Failures come back unchanged.
  Error UpdateSite(const Ctx& ctx, const model::Site& row) const;
  // The platform is asked first; nothing is deleted unless it consents.
  Error DelSite(const Ctx& ctx, int64_t site_id) const;
  // One statement over the kind's table; failures come back unchanged.
  Error UpdateStatus(const Ctx& ctx, const repo::UpdateStatusCmd& cmd) const;

 private:
  const SiteUseCaseDeps deps_;
};

}  // namespace lr::biz
