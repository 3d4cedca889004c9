// Popularity reports and the popularity record of a resource.
#include "internal/biz/app/app_usecase.h"
#include "internal/biz/app/command_rules.h"

namespace lr::biz {

namespace cmd = repo::app;

// The role is cleared whatever the caller sent, so a report names none. countView is the path that
// carries a role, for ActorWithVideo.
void AppUseCase::UpdatePopularity(const Ctx& ctx, cmd::CreateOrUpdatePopCmd c,
                                  Then<void> done) const {
  c.role_id = 0;
  count(ctx, c, std::move(done));
}

Result<model::Extra> AppUseCase::getExtra(const Ctx& ctx, int64_t res_id, int32_t module) const {
  const cmd::GetExtraCmd c{.res_id = res_id, .module = module};
  if (Error e = app::Checked(app::Check(c))) return e;
  return app_->MustGetExtra(ctx, c);
}

void AppUseCase::countView(const Ctx& ctx, int64_t res_id, int32_t module, int64_t role_id,
                           Then<void> done) const {
  count(ctx, {.res_id = res_id, .module = module, .pop_view = 1, .role_id = role_id},
        std::move(done));
}

void AppUseCase::count(const Ctx& ctx, const cmd::CreateOrUpdatePopCmd& c, Then<void> done) const {
  if (Error e = app::Checked(app::Check(c))) return done(std::move(e));
  // The count may end on the count queue's writer; what follows it goes on where the request
  // does, not there.
  app_->CreateOrUpdatePop(ctx, c, Then<void>(ctx, std::move(done)));
}

// Counts the view, then reads the popularity record into the detail, then answers. A failed count
// or read answers its error instead of the detail, and the record is not read until the count has
// ended.
template <class Detail>
void AppUseCase::countThenAnswer(const Ctx& ctx, int64_t res_id, int32_t module, Detail detail,
                                 Then<Detail> done) const {
  // The count may finish after this call returns, so the detail is shared with the callback on the
  // heap. The callback moves it out at the end and so must run once; it also keeps a bare this,
  // which has to outlive the count.
  auto held = std::make_shared<Detail>(std::move(detail));
  countView(ctx, res_id, module, 0,
            [this, ctx, res_id, module, held, done = std::move(done)](Error err) {
              if (err) return done(std::move(err));
              auto extra = getExtra(ctx, res_id, module);
              if (!extra.ok()) return done(extra.TakeError());
              held->extra = std::move(*extra);
              done(std::move(*held));
            });
}

// The template's body is in this file while content.cpp calls it, so each detail type needs its
// own line here, or its callers fail to link.
template void AppUseCase::countThenAnswer(const Ctx&, int64_t, int32_t, app::VideoDetail,
                                          Then<app::VideoDetail>) const;
template void AppUseCase::countThenAnswer(const Ctx&, int64_t, int32_t, app::PictureDetail,
                                          Then<app::PictureDetail>) const;
template void AppUseCase::countThenAnswer(const Ctx&, int64_t, int32_t, app::ArticleDetail,
                                          Then<app::ArticleDetail>) const;

}  // namespace lr::biz
