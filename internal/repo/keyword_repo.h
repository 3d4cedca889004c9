// The keyword rows: one row per word of an item's keyword text, with the item's name and site
// copied in, so that items can be found by keyword. Every operation works on the transaction
// the context carries, else on the main handle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/model/keyword.h"

namespace lr::repo {

// The complete word list of one item of a module (1 video, 2 atlas, 3 article, 4 person,
// 5 role); words are stored exactly as given, empty and repeated ones included.
struct EditKeywordCmd {
  std::vector<std::string> keywords{};
  int64_t res_id = 0;
  int32_t module = 0;
  // The resource was made in this transaction: it has no links to replace. The delete is left
  // out, since on MySQL deleting none still locks the gap where its links go, and two adds that
  // hold that gap deadlock on their inserts.
  bool fresh = false;
};

// Filters that apply when above 0.
struct GetKeywordCmd {
  int64_t module = 0;
  int64_t site_id = 0;
  int64_t res_id = 0;
};

// keyword (whole text) applies when not empty, the numbers when above 0.
struct GetResCmd {
  std::string keyword{};
  int64_t module = 0;
  int64_t site_id = 0;
};

// Database failures come back unchanged after a warning line ("err" and the failure).
class KeywordRepo {
 public:
  virtual ~KeywordRepo() = default;

  // In one transaction of its own (a savepoint inside the caller's): soft-deletes the item's
  // live rows and inserts one row per word, in list order. A missing item fails with
  // "资源不存在" (404), a module outside 1 to 5 with "editKeyword err: invalid module: 7";
  // either leaves the old rows in place and is not logged.
  virtual Error EditKeyword(const Ctx& ctx, const EditKeywordCmd& cmd) const = 0;
  // The live rows that match, oldest update first.
  virtual Result<std::vector<model::Keyword>> GetKeywordList(const Ctx& ctx,
                                                             const GetKeywordCmd& cmd) const = 0;
  // The live rows that match, in no set order.
  virtual Result<std::vector<model::Keyword>> GetResByKeyword(const Ctx& ctx,
                                                              const GetResCmd& cmd) const = 0;
};

}  // namespace lr::repo
