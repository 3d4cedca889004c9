// The person service: each route's request becomes the form or command of the person, person
// category, import or Douban use case, or of the person repository, and the answer its reply;
// the two deletes go straight to the person repository.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/video_douban_usecase.h"
#include "internal/biz/video_person_categ_usecase.h"
#include "internal/biz/video_person_import_usecase.h"
#include "internal/biz/video_person_usecase.h"
#include "lumenreel/v1/common/common.pb.h"
#include "lumenreel/v1/content/video/video_person.pb.h"

namespace lr::service {

namespace person_api = ::api::duvevi_vovi::v1::content::video::person;
namespace common_api = ::api::duvevi_vovi::v1::common;

// Groups the service's collaborators so they are passed by name instead of by position. The empty
// initialisers make an omitted pointer null, and the service's methods dereference theirs
// unchecked, so all four must be set before any route can be called.
struct VideoPersonServiceDeps {
  // Serves the list, detail, add and update of persons, and gives access to the store both deletes
  // use, the category delete included.
  std::shared_ptr<const biz::VideoPersonUseCase> persons{};
  // Serves the listing, adding and updating of categories, but not their deletion.
  std::shared_ptr<const biz::VideoPersonCategUseCase> categs{};
  // Used by ImportPerson alone.
  std::shared_ptr<const biz::VideoPersonImportUseCase> import{};
  // Used by the two Douban lookups, which only read and return what was found.
  std::shared_ptr<const biz::VideoDoubanUseCase> douban{};
};

// Serves persons and their categories from one class, choosing the collaborator method by method.
// All methods are const and work only on their arguments and the shared use cases, so a call
// leaves nothing behind in the service.
class VideoPersonServiceService final {
 public:
  explicit VideoPersonServiceService(VideoPersonServiceDeps deps);

  Result<person_api::ListPersonRes> ListPerson(const Ctx& ctx,
                                               const person_api::ListPersonReq& req) const;
  Result<person_api::PersonDetailRes> PersonDetail(const Ctx& ctx,
                                                   const person_api::PersonDetailReq& req) const;
  Result<person_api::PersonListByDoubanRes> PersonListByDouban(
      const Ctx& ctx, const person_api::PersonListByDoubanReq& req) const;
  // Answers with the same detail message as PersonDetail, wrapped in a reply of its own and only
  // partly filled.
  Result<person_api::PersonDetailByDoubanRes> PersonDetailByDouban(
      const Ctx& ctx, const person_api::PersonDetailByDoubanReq& req) const;
  Result<common_api::CommonRes> AddPerson(const Ctx& ctx,
                                          const person_api::AddPersonReq& req) const;
  Result<common_api::CommonRes> ImportPerson(const Ctx& ctx,
                                             const person_api::ImportPersonReq& req) const;
  Result<common_api::CommonRes> UpdatePerson(const Ctx& ctx,
                                             const person_api::UpdatePersonReq& req) const;
  Result<common_api::CommonRes> DelPerson(const Ctx& ctx,
                                          const person_api::DelPersonReq& req) const;
  // Whether the request asks for counts changes how the use case is called, not the shape of the
  // reply.
  Result<person_api::ListPersonCategRes> ListPersonCateg(
      const Ctx& ctx, const person_api::ListPersonCategReq& req) const;
  Result<common_api::CommonRes> AddPersonCateg(const Ctx& ctx,
                                               const person_api::AddPersonCategReq& req) const;
  Result<common_api::CommonRes> UpdatePersonCateg(
      const Ctx& ctx, const person_api::UpdatePersonCategReq& req) const;
  Result<common_api::CommonRes> DelPersonCateg(const Ctx& ctx,
                                               const person_api::DelPersonCategReq& req) const;

 private:
  // A const copy of the struct, so the pointers cannot be swapped after construction.
  const VideoPersonServiceDeps d_;
};

}  // namespace lr::service
