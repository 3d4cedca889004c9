// The category and type repositories over a real database on each engine, with helpers that
// file content rows (videos, atlases, articles) under categories directly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal/repo/categ_repo.h"
#include "internal/repo/types_repo.h"
#include "tests/unit/support/engine_fixture.h"

namespace lr::taxonomytest {

inline constexpr int64_t kSite = 7;

// A content row as the helpers insert it.
struct Item {
  int32_t module = 1;
  int64_t categ_id = 0;
  int64_t subcateg_id = 0;
  int32_t status = 1;
  int64_t site_id = kSite;
  std::string name = "item";
  int64_t updated_at = 100;
};

class TaxonomyFixture : public lr::testing::EngineFixture {
 protected:
  void SetUp() override;

  // A top-level category added through the repository; its id.
  int64_t AddTop(const std::string& name, int32_t module = 1, int64_t order = 0, int32_t status = 1,
                 int64_t site_id = kSite);
  // A sub-category added through the repository; its id.
  int64_t AddSub(int64_t parent, const std::string& name, int64_t order = 0, int32_t status = 1,
                 int32_t module = 1);
  // A type added through the repository; its id.
  int64_t AddType(int64_t categ_id, const std::string& name, int64_t order = 0, int32_t module = 1,
                  int64_t site_id = kSite, int32_t status = 1);
  // Inserts the row into its module's table; its id.
  int64_t AddItem(const Item& item);
  void SoftDelete(const std::string& table, int64_t id);

  // The live category row's id by name and parent; 0 when none.
  int64_t CategId(const std::string& name, int64_t parent);
  int64_t TypeId(const std::string& name, int64_t categ_id);
  // The number of live rows of a table.
  int64_t LiveCount(const std::string& table);

  std::shared_ptr<repo::CategRepo> categ_;
  std::shared_ptr<repo::TypesRepo> types_;
};

}  // namespace lr::taxonomytest
