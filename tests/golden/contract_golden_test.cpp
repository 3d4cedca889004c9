// The contract the server reads, compared with the text kept in tests/golden/contract.txt: a
// change of a route, a field number, a JSON name or a rule shows up as one diff to review.
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "internal/server/contract/registry.h"
#include "internal/server/middleware/open_operations.h"
#include "internal/server/transport/operator_reply.h"
#include "tests/golden/contract_dump.h"
#include "tests/unit/support/wired_routes.h"

namespace lr::golden {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A line diff with two lines of context: the common head and tail are skipped, the middle is
// matched by its longest common subsequence when it is small enough, else shown as removed and
// added wholesale.
std::string Diff(const std::string& want_text, const std::string& got_text) {
  const std::vector<std::string> a = Lines(want_text), b = Lines(got_text);
  size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
    ++tail;
  }
  const size_t n = a.size() - head - tail, m = b.size() - head - tail;
  // The edit script over the middle: ' ' kept, '-' only in a, '+' only in b; with the line of a
  // each step stands at.
  struct Step {
    char op;
    size_t line;
    const std::string* text;
  };
  std::vector<Step> steps;
  if (n * m > 4'000'000) {
    for (size_t i = 0; i < n; ++i) steps.push_back({'-', head + i, &a[head + i]});
    for (size_t j = 0; j < m; ++j) steps.push_back({'+', head + n, &b[head + j]});
  } else {
    // lcs[i][j]: the longest common subsequence of the middle's a[i..n) and b[j..m).
    std::vector<std::vector<unsigned>> lcs(n + 1, std::vector<unsigned>(m + 1, 0));
    for (size_t i = n; i-- > 0;) {
      for (size_t j = m; j-- > 0;) {
        lcs[i][j] = a[head + i] == b[head + j] ? lcs[i + 1][j + 1] + 1
                                               : std::max(lcs[i + 1][j], lcs[i][j + 1]);
      }
    }
    size_t i = 0, j = 0;
    while (i < n || j < m) {
      if (i < n && j < m && a[head + i] == b[head + j]) {
        steps.push_back({' ', head + i, &a[head + i]});
        ++i, ++j;
      } else if (i < n && (j == m || lcs[i + 1][j] >= lcs[i][j + 1])) {
        steps.push_back({'-', head + i, &a[head + i]});
        ++i;
      } else {
        steps.push_back({'+', head + i, &b[head + j]});
        ++j;
      }
    }
  }
  constexpr size_t kContext = 2;
  std::ostringstream out;
  auto near_change = [&](size_t k) {
    for (size_t d = 0; d <= kContext; ++d) {
      if (k >= d && steps[k - d].op != ' ') return true;
      if (k + d < steps.size() && steps[k + d].op != ' ') return true;
    }
    return false;
  };
  bool open = false;
  for (size_t c = kContext; c > 0; --c) {
    if (head >= c) {
      if (!open) out << "@@ line " << head - c + 1 << " @@\n";
      open = true;
      out << " " << a[head - c] << "\n";
    }
  }
  for (size_t k = 0; k < steps.size(); ++k) {
    if (!near_change(k)) {
      open = false;
      continue;
    }
    if (!open) out << "@@ line " << steps[k].line + 1 << " @@\n";
    open = true;
    out << steps[k].op << *steps[k].text << "\n";
  }
  for (size_t c = 0; c < kContext && c < tail; ++c) out << " " << a[a.size() - tail + c] << "\n";
  return out.str();
}

TEST(ContractGolden, TheKeptTextMatchesTheContract) {
  std::ifstream in(LR_CONTRACT_GOLDEN, std::ios::binary);
  ASSERT_TRUE(in) << "cannot read " << LR_CONTRACT_GOLDEN;
  std::ostringstream kept;
  kept << in.rdbuf();
  const std::string live = DumpContract(ContractFiles());
  if (live == kept.str()) return;
  ADD_FAILURE() << "the contract differs from " << LR_CONTRACT_GOLDEN << " (-kept +live):\n"
                << Diff(kept.str(), live)
                << "\nWhen the change is meant, rewrite the file and commit its diff:\n"
                   "  cmake --build build --target contract_golden\n";
}

// Changed lines with two lines of context around each, the kept line numbers in the heads.
TEST(ContractGolden, DiffShowsTheChangedLinesInContext) {
  const std::string kept = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n";
  const std::string live = "1\n2\nthree\n4\n5\n6\n7\n8\n9\n11\n12\n13\n";
  EXPECT_EQ(Diff(kept, live),
            "@@ line 1 @@\n 1\n 2\n-3\n+three\n 4\n 5\n"
            "@@ line 8 @@\n 8\n 9\n-10\n 11\n 12\n+13\n");
}

// Every contract file under api/ is in the pool, so none is left out of the text.
TEST(ContractGolden, EveryContractFileIsLinked) {
  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  ASSERT_FALSE(ContractFiles().empty());
  for (const std::string& name : ContractFiles()) {
    EXPECT_NE(pool->FindFileByName(name), nullptr) << name << ": link its library into the dump";
  }
}

// Every rule fits the type of its field, replies and their parts included.
TEST(ContractGolden, EveryRuleFitsItsField) {
  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  for (const std::string& name : ContractFiles()) {
    const google::protobuf::FileDescriptor* file = pool->FindFileByName(name);
    if (file == nullptr) continue;
    for (int i = 0; i < file->message_type_count(); ++i) {
      const auto* d = file->message_type(i);
      EXPECT_EQ(contract::RuleProblems(d), std::vector<std::string>{}) << d->full_name();
    }
  }
}

// The paths the HTTP layer marks as management routes where it knows no operation (its own
// refusals, the fallback's 404) are those of the console's operations and of no front-end one.
TEST(ContractGolden, ManagementPathsAreThoseOfTheConsoleOperations) {
  const testing::WiredRoutes wired;
  for (const contract::Operation& op : wired.routes().operations) {
    EXPECT_EQ(http::IsOperatorPath(op.path), middleware::IsOperatorOperation(op.name))
        << op.verb << " " << op.path;
  }
}

}  // namespace
}  // namespace lr::golden
