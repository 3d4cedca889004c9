// The template repository: the app page templates of t_template. Every operation works on the
// transaction the context carries, else on the main handle, and opens none of its own; every
// read, count and write sees live rows only (the recycle bin holds live rows with status 2).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/model/template.h"

namespace lr::repo {

// Template states.
inline constexpr int32_t kTemplateInUse = 1;
inline constexpr int32_t kTemplateInRecycleBin = 2;
inline constexpr int32_t kTemplateUnpublished = 1;
inline constexpr int32_t kTemplatePublished = 2;

// The one query of the single read and the list; a field at 0 or empty sets no condition.
// GetTemplate uses id and name (exact) only.
struct GetTemplateCmd {
  int64_t id = 0;
  std::string name{};      // the list: contained in the name
  int64_t start_time = 0;  // the list: bounds on the update time, both inclusive
  int64_t end_time = 0;
  int64_t offset = 0;
  int64_t limit = 0;  // 0: no limit
  int32_t status = 0;
  // 2: published only, newest publishing first; 1: not published, most recently updated
  // first; any other value: all, most recently updated first.
  int32_t publish_status = 0;
  int64_t create_admin_id = 0;
};

struct TemplateList {
  std::vector<model::Template> templates;
  int64_t total = 0;  // every matching row, not only the page
};

// What the use case takes beside the rows.
struct AddTemplateCmd {
  std::string name{};
  std::string style_name{};
  int32_t type = 0;
  int64_t video_site_id = 0;
  int64_t article_site_id = 0;
  int64_t picture_site_id = 0;
  int64_t adv_lib_id = 0;
  std::string data{};
};

// Zero or empty keeps the stored value; 0 in a set site or library identifier clears it.
struct UpdateTemplateCmd {
  int64_t id = 0;
  std::string name{};
  int32_t type = 0;
  std::string style_name{};
  int64_t video_site_id = 0;
  int64_t article_site_id = 0;
  int64_t picture_site_id = 0;
  int64_t adv_lib_id = 0;
  int32_t publish_status = 0;  // 2 publishes
  std::string data{};
};

// The templates in use; an end_time equal to a non-zero start_time means that whole day.
struct ListTemplateCmd {
  std::string name{};
  int32_t publish_status = 0;
  int64_t start_time = 0;
  int64_t end_time = 0;
  int64_t offset = 0;
  int64_t limit = 0;
};

// The recycle bin.
struct ListRecycleTemplateCmd {
  std::string name{};
  int64_t offset = 0;
  int64_t limit = 0;
};

// The columns a single-column write may name: the source sites and the advertising library.
// Only these constants reach the query, never a key of a request.
enum class TemplateColumn {
  kVideoSiteId,
  kArticleSiteId,
  kPictureSiteId,
  kAdvLibId,
};

// Failures of the database are written to the operations log at warning level ("err" and the
// failure) and come back unchanged; the repository makes no business errors. Writes that match
// no live row change nothing and are no failure.
class TemplateRepo {
 public:
  virtual ~TemplateRepo() = default;

  // Inserts the row as given; a type, publish status or status of 0 takes its default 1.
  virtual Error CreateTemplate(const Ctx& ctx, const model::Template& row) const = 0;
  // Writes the row's non-zero fields and the update time to the live row with the row's id.
  virtual Error UpdateTemplate(const Ctx& ctx, const model::Template& row) const = 0;
  // Writes exactly the given columns, zeros included, and the update time.
  virtual Error UpdateTemplateByMap(const Ctx& ctx, int64_t id,
                                    const std::map<TemplateColumn, int64_t>& values) const = 0;
  // Moves the template into the recycle bin.
  virtual Error DeleteTemplate(const Ctx& ctx, int64_t id) const = 0;
  // The first matching live row in identifier order, recycle bin included; the query layer's
  // record-not-found when none matches.
  virtual Result<model::Template> GetTemplate(const Ctx& ctx, const GetTemplateCmd& cmd) const = 0;
  virtual Result<TemplateList> ListTemplate(const Ctx& ctx, const GetTemplateCmd& cmd) const = 0;
  // Status 1 for every listed live row, in one statement.
  virtual Error BatchRecoverTemplate(const Ctx& ctx, const std::vector<int64_t>& ids) const = 0;
  // Soft-deletes the row, whatever its status.
  virtual Error DeleteRecycleTemplate(const Ctx& ctx, int64_t id) const = 0;
  // Soft-deletes every listed row in one statement, whatever its status.
  virtual Error BatchRecycleDeleteTemplate(const Ctx& ctx,
                                           const std::vector<int64_t>& ids) const = 0;
};

}  // namespace lr::repo
