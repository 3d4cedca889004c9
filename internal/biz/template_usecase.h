// The page-template use case: creating templates with unique names, editing and publishing them
// (a published template is never changed again), moving them into the recycle bin once the
// platform agrees, restoring and purging them, the lists and the template styles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/biz/content_check.h"
#include "internal/biz/template_styles.h"
#include "internal/repo/template_repo.h"
#include "internal/repo/transactor.h"

namespace lr::biz {

class TemplateUseCase final {
 public:
  // style_dir: the folder the styles are read from.
  TemplateUseCase(std::shared_ptr<const repo::TemplateRepo> temp_repo,
                  std::shared_ptr<const repo::Transactor> tx,
                  std::shared_ptr<const ContentCheck> content_check,
                  std::string style_dir = kTemplateStyleDir);

  // The new template's identifier. It starts unpublished and in use.
  Result<int64_t> AddTemplate(const Ctx& ctx, const repo::AddTemplateCmd& cmd) const;
  // The field writes and the clearing of site and library identifiers run in one transaction.
  Error UpdateTemplate(const Ctx& ctx, const repo::UpdateTemplateCmd& cmd) const;
  // Into the recycle bin, after the platform has answered that no app uses the template.
  Error DeleteTemplate(const Ctx& ctx, int64_t id) const;
  // The live template (recycle bin included); id 0 reads the one with the smallest identifier.
  Result<model::Template> GetTemplate(const Ctx& ctx, int64_t id) const;
  Result<repo::TemplateList> ListTemplate(const Ctx& ctx, const repo::ListTemplateCmd& cmd) const;
  Result<repo::TemplateList> GetGetRecycleTemplate(const Ctx& ctx,
                                                   const repo::ListRecycleTemplateCmd& cmd) const;
  // Restores and purges ask nobody and do not test the template's state.
  Error RecoverTemplate(const Ctx& ctx, int64_t id) const;
  Error BatchRecoverTemplate(const Ctx& ctx, const std::vector<int64_t>& ids) const;
  Error DeleteRecycleTemplate(const Ctx& ctx, int64_t id) const;
  Error BatchDeleteTemplate(const Ctx& ctx, const std::vector<int64_t>& ids) const;
  Result<std::vector<TemplateStyle>> GetTemplateStyleList(const Ctx& ctx) const;

 private:
  // True when a live template, recycle bin included, has exactly this name; a failed lookup
  // counts as none.
  bool NameTaken(const Ctx& ctx, const std::string& name) const;

  const std::shared_ptr<const repo::TemplateRepo> temp_repo_;
  const std::shared_ptr<const repo::Transactor> tx_;
  const std::shared_ptr<const ContentCheck> content_check_;
  const std::string style_dir_;
};

}  // namespace lr::biz
