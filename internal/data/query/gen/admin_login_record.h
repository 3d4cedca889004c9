// The descriptor of t_admin_login_record: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/admin_login_record.h"

namespace lr::query {

using AdminLoginRecordDo = TableDo<model::AdminLoginRecord>;

class AdminLoginRecordDesc final
    : public Descriptor<model::AdminLoginRecord, AdminLoginRecordDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<int64_t> AdminID = Col<1>();
  Column<std::string> Username = Col<2>();
  Column<std::string> LoginIP = Col<3>();
  Column<std::string> LoginAddr = Col<4>();
  Column<std::string> SystemInfo = Col<5>();
  Column<std::string> BrowserInfo = Col<6>();
  Column<int64_t> LoginTime = Col<7>();
};

static_assert(std::size(model::Schema<model::AdminLoginRecord>::kColumns) == 8);

}  // namespace lr::query
