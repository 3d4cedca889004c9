/*
 * Carries the add, update and delete routes to the shared use case and its outcome to the common
 * reply. Add and Update meet in FormOf, which maps the message by the module's wire names and then
 * sets the ids, while Deleted gets its ids already copied into a vector by the header's Delete
 * template.
 */
#include "internal/service/chaptered_steps.h"

#include <utility>

#include "internal/service/empty_reply.h"

namespace lr::service {

ChapteredSteps::ChapteredSteps(std::shared_ptr<const biz::ChapteredUseCase> use,
                               const ChapteredWire& wire)
    : use_(std::move(use)), wire_(wire) {}

Result<ChapteredSteps::CommonRes> ChapteredSteps::Add(const Ctx& ctx,
                                                      const google::protobuf::Message& req,
                                                      int64_t site_id) const {
  return Done(use_->Add(ctx, FormOf(req, 0, site_id)));
}

Result<ChapteredSteps::CommonRes> ChapteredSteps::Update(const Ctx& ctx,
                                                         const google::protobuf::Message& req,
                                                         int64_t id) const {
  return Done(use_->Update(ctx, FormOf(req, id, 0)));
}

biz::ChapteredForm ChapteredSteps::FormOf(const google::protobuf::Message& req, int64_t id,
                                          int64_t site_id) const {
  biz::ChapteredForm form = ChapteredFormOf(req, wire_);
  // Set after the mapping because ChapteredFormOf leaves both ids to its caller; Add passes 0 here
  // and Update passes 0 for the site.
  form.item.id = id;
  form.item.site_id = site_id;
  return form;
}

Result<ChapteredSteps::CommonRes> ChapteredSteps::Deleted(const Ctx& ctx,
                                                          const std::vector<int64_t>& ids) const {
  return Done(use_->Delete(ctx, ids));
}

}  // namespace lr::service
