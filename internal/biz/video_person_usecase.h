// The person use case: list, detail, add and update of the catalogue's persons. Every tag link,
// keyword row and popularity record of a person carries module 4.
#pragma once

#include <cstdint>
#include <memory>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/biz/video_person_types.h"
#include "internal/repo/extra_repo.h"
#include "internal/repo/keyword_repo.h"
#include "internal/repo/person_repo.h"
#include "internal/repo/system_config_repo.h"
#include "internal/repo/tag_repo.h"
#include "internal/repo/transactor.h"

namespace lr::biz {

struct VideoPersonUseCaseDeps {
  std::shared_ptr<const repo::PersonRepo> person_repo;
  std::shared_ptr<const repo::TagRepo> tag_repo;
  std::shared_ptr<const repo::ExtraRepo> extra_repo;
  std::shared_ptr<const repo::KeywordRepo> keyword_repo;
  std::shared_ptr<const repo::SystemConfigRepo> system_repo;  // the duplicate rule; may be null
  std::shared_ptr<const repo::Transactor> data;
};

class VideoPersonUseCase final {
 public:
  explicit VideoPersonUseCase(VideoPersonUseCaseDeps deps);

  // One page, each person with its video count.
  Result<PersonPage> ListPerson(const Ctx& ctx, const repo::ListPersonCmd& cmd) const;
  // The person with its tags, popularity record and windows; "影人不存在" when none.
  Result<PersonView> PersonDetail(const Ctx& ctx, int64_t person_id) const;
  // The star is checked before any database work ("无效的星级"); then in one transaction the
  // duplicate rule of setting kind 10 ("影人已存在"), the row, tags, keywords and record.
  Error AddPerson(const Ctx& ctx, const PersonForm& form) const;
  // As AddPerson; an unknown person is "影人不存在", an empty tag list removes every tag.
  Error UpdatePerson(const Ctx& ctx, const PersonForm& form) const;
  // The shared person repository (the delete routes call it directly).
  const repo::PersonRepo& PersonStore() const { return *d_.person_repo; }

 private:
  const VideoPersonUseCaseDeps d_;
};

}  // namespace lr::biz
