// The counts the site list shows besides its videos: a site's visible atlases and articles and
// its running collection tasks. The atlas, article and collection repositories answer them.
#pragma once

#include <cstdint>
#include <string>

#include "common/base/ctx.h"
#include "common/base/result.h"

namespace lr::repo {

// Conditions that apply when set (numbers above 0, texts not empty).
struct GetPictureCountCmd {
  int64_t site_id = 0;
  int32_t status = 0;
  int64_t type_id = 0;
  int64_t categ_id = 0;
  std::string author{};
  std::string name{};
};

struct GetArticleCountCmd {
  int64_t site_id = 0;
  int32_t status = 0;
  int64_t type_id = 0;
  int64_t categ_id = 0;
  std::string author{};
  std::string name{};
};

// A failure is logged by the implementation and comes back.
class PictureCounter {
 public:
  virtual ~PictureCounter() = default;
  // The live atlases that match.
  virtual Result<int64_t> GetPictureCount(const Ctx& ctx, const GetPictureCountCmd& cmd) const = 0;
};

class ArticleCounter {
 public:
  virtual ~ArticleCounter() = default;
  // The live articles that match.
  virtual Result<int64_t> GetArticleCount(const Ctx& ctx, const GetArticleCountCmd& cmd) const = 0;
};

class CollectTaskCounter {
 public:
  virtual ~CollectTaskCounter() = default;
  // The live collection tasks in status 1 or 3 whose live collection source belongs to the site.
  virtual Result<int64_t> GetCollectTaskCount(const Ctx& ctx, int64_t site_id) const = 0;
};

}  // namespace lr::repo
