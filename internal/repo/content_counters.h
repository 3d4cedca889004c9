// The counts the site list shows besides its videos: a site's visible atlases and articles and
// its running collection tasks. The atlas, article and collection repositories answer them.
#pragma once

#include <cstdint>
#include <string>

#include "common/base/ctx.h"
#include "common/base/result.h"

namespace lr::repo {

struct PictureRows;
struct ArticleRows;

// Conditions that apply when set (numbers above 0, texts not empty).
struct ContentCountCmd {
  int64_t site_id = 0;
  int32_t status = 0;
  int64_t type_id = 0;
  int64_t categ_id = 0;
  std::string author{};
  std::string name{};
};

// A failure is logged by the implementation and comes back. Rows names the module.
template <class Rows>
class ContentCounter {
 public:
  virtual ~ContentCounter() = default;
  // The module's live items that match.
  virtual Result<int64_t> GetCount(const Ctx& ctx, const ContentCountCmd& cmd) const = 0;
};

using PictureCounter = ContentCounter<PictureRows>;
using ArticleCounter = ContentCounter<ArticleRows>;

class CollectTaskCounter {
 public:
  virtual ~CollectTaskCounter() = default;
  // The live collection tasks in status 1 or 3 whose live collection source belongs to the site.
  virtual Result<int64_t> GetCollectTaskCount(const Ctx& ctx, int64_t site_id) const = 0;
};

}  // namespace lr::repo
