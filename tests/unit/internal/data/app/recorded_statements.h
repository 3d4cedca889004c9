// A second data layer over a test's main database whose connections keep every statement they
// run with its bound values, so that a test can ask the engine how it ran exactly that read.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/db/value.h"
#include "internal/data/data.h"
#include "tests/unit/support/test_engines.h"

namespace lr::testing {

struct RecordedStatement {
  std::string sql;
  std::vector<db::Value> args;
};

class StatementRecorder final {
 public:
  // The main database of base, with base's backup database and cache.
  StatementRecorder(const EngineDb& database, const std::shared_ptr<data::Data>& base);

  const std::shared_ptr<data::Data>& data() const { return data_; }
  // The statements run since the last call, in their order.
  std::vector<RecordedStatement> Take() const;

 private:
  struct Log {
    std::mutex mu;
    std::vector<RecordedStatement> statements;
  };
  std::shared_ptr<Log> log_ = std::make_shared<Log>();
  std::shared_ptr<data::Data> data_;
};

}  // namespace lr::testing
