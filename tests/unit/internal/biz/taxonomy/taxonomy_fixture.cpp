/*
 * Builds the repositories under test and seeds rows for them: categories and types go in through
 * the repositories, content items straight into their module's table. SetUp has to build categ_
 * and types_ before the Add helpers for categories and types can run. Those helpers then look the
 * new row up in SQL, because the repository's add answers with an Error and no id. A failed add is
 * recorded without stopping the test, so the id returned after one may be unusable.
 */
#include "tests/unit/internal/biz/taxonomy/taxonomy_fixture.h"

#include "internal/data/query/query.h"
#include "internal/data/sql_categ_repo.h"
#include "internal/data/sql_types_repo.h"

namespace lr::taxonomytest {

void TaxonomyFixture::SetUp() {
  EngineFixture::SetUp();
  // A skip or fatal failure in the base SetUp returns from that function alone, so it is tested
  // again here before data_ is used.
  if (IsSkipped() || HasFatalFailure()) return;
  categ_ = data::NewCategRepo(data_);
  types_ = data::NewTypesRepo(data_);
}

int64_t TaxonomyFixture::AddTop(const std::string& name, int32_t module, int64_t order,
                                int32_t status, int64_t site_id) {
  model::Categ row;
  row.module = module;
  row.name = name;
  row.order = order;
  row.status = status;
  row.site_id = site_id;
  Error err = categ_->AddCateg(Ctx(), row);
  EXPECT_FALSE(err) << err.message();
  // Module and site belong in the lookup because two sites can each hold a top-level category of
  // the same name.
  return Int(
      "SELECT f_id FROM t_categ WHERE f_name = ? AND f_parent_id = 0 AND f_module = ? AND "
      "f_site_id = ? AND f_deleted_at = 0",
      {db::Value(name), db::Value(int64_t{module}), db::Value(site_id)});
}

int64_t TaxonomyFixture::AddSub(int64_t parent, const std::string& name, int64_t order,
                                int32_t status, int32_t module) {
  model::Categ row;
  row.module = module;
  row.name = name;
  row.parent_id = parent;
  row.order = order;
  row.status = status;
  Error err = categ_->AddSubCateg(Ctx(), row);
  EXPECT_FALSE(err) << err.message();
  return CategId(name, parent);
}

int64_t TaxonomyFixture::AddType(int64_t categ_id, const std::string& name, int64_t order,
                                 int32_t module, int64_t site_id, int32_t status) {
  model::Types row;
  row.module = module;
  row.name = name;
  row.order = order;
  row.status = status;
  row.categ_id = categ_id;
  row.site_id = site_id;
  Error err = types_->AddType(Ctx(), row);
  EXPECT_FALSE(err) << err.message();
  return TypeId(name, categ_id);
}

int64_t TaxonomyFixture::AddItem(const Item& item) {
  // Shared by the three content tables and by all tests in the process, so ids do not repeat; the
  // first one handed out is 5001.
  static int64_t next_id = 5000;
  const int64_t id = ++next_id;
  auto q = query::Use(*data_->MainDB());
  Error err;
  // Generic because the three row types differ but have these field names in common.
  auto fill = [&](auto& row) {
    row.id = id;
    row.name = item.name;
    row.categ_id = item.categ_id;
    row.subcateg_id = item.subcateg_id;
    row.status = item.status;
    row.site_id = item.site_id;
    row.created_at = 100;
    row.updated_at = item.updated_at;
  };
  if (item.module == 1) {
    model::Video row;
    fill(row);
    err = q.Video.WithContext(Ctx()).Create(&row);
  } else if (item.module == 2) {
    model::Picture row;
    fill(row);
    err = q.Picture.WithContext(Ctx()).Create(&row);
  } else {
    model::Article row;
    fill(row);
    err = q.Article.WithContext(Ctx()).Create(&row);
  }
  EXPECT_FALSE(err) << err.message();
  return id;
}

void TaxonomyFixture::SoftDelete(const std::string& table, int64_t id) {
  // A placeholder cannot stand for a table name, so it is joined into the text. The non-zero time
  // takes the row out of queries that test f_deleted_at = 0.
  Exec("UPDATE " + table + " SET f_deleted_at = 200 WHERE f_id = ?", {db::Value(id)});
}

int64_t TaxonomyFixture::CategId(const std::string& name, int64_t parent) {
  return Int("SELECT f_id FROM t_categ WHERE f_name = ? AND f_parent_id = ? AND f_deleted_at = 0",
             {db::Value(name), db::Value(parent)});
}

int64_t TaxonomyFixture::TypeId(const std::string& name, int64_t categ_id) {
  return Int("SELECT f_id FROM t_types WHERE f_name = ? AND f_categ_id = ? AND f_deleted_at = 0",
             {db::Value(name), db::Value(categ_id)});
}

int64_t TaxonomyFixture::LiveCount(const std::string& table) {
  return Int("SELECT COUNT(*) FROM " + table + " WHERE f_deleted_at = 0");
}

}  // namespace lr::taxonomytest
