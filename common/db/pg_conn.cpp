/*
 * Runs statements on one PostgreSQL connection through libpq. Run numbers the placeholders, arms
 * the deadline's cancel and calls RunOnce, which sends savepoint, prepare, execute and release as
 * one pipeline, reads the results back and then updates the statement cache; Query and Exec turn
 * its result into rows or counts. QueryStream reads row by row outside a transaction and hands
 * over to QueryEach otherwise. Statement names dropped from the cache wait in to_close_ until the
 * connection is idle, and broken_ marks a connection that Healthy must refuse.
 */
#include "common/db/pg_conn.h"

#include <libpq-fe.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/db/deadline_watch.h"
#include "common/db/placeholders.h"
#include "common/db/sql_text.h"

namespace lr::db {
namespace {

// Type oids of the catalogue (pg_type.dat); libpq does not export them.
constexpr Oid kBoolOid = 16;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kOidOid = 26;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kNumericOid = 1700;

// Set and released around each statement inside a transaction.
constexpr const char* kStatementSavepoint = "lr_stmt";

// The first two characters of a state are its class, so "53300" (too many connections) matches the
// "53" prefix. Class 57 is listed code by code: "57014", a cancelled query, must stay kOther
// because the connection itself still works.
ErrCategory CategoryOf(std::string_view sqlstate) {
  if (sqlstate == "23505") return ErrCategory::kUniqueViolation;
  // deadlock victim, serialization failure
  if (sqlstate == "40P01" || sqlstate == "40001") return ErrCategory::kConflict;
  // lock not available (lock_timeout)
  if (sqlstate == "55P03") return ErrCategory::kBusy;
  // connection exception, insufficient resources (disk full, out of memory, too many
  // connections), operator intervention (shut down, cannot connect now), system error (I/O)
  if (sqlstate.starts_with("08") || sqlstate.starts_with("53") || sqlstate == "57P01" ||
      sqlstate == "57P02" || sqlstate == "57P03" || sqlstate.starts_with("58")) {
    return ErrCategory::kUnavailable;
  }
  return ErrCategory::kOther;
}

Error ArgsMatch(const NumberedSql& numbered, size_t given) {
  if (static_cast<size_t>(numbered.count) == given) return {};
  return Error::Plain("postgres: the statement takes " + std::to_string(numbered.count) +
                      " values, got " + std::to_string(given));
}

// The server is asked to cancel the statement when the deadline passes; a deadline already past
// fails before anything is sent.
Error ArmCancel(const std::optional<std::chrono::steady_clock::time_point>& deadline,
                pg_cancel* cancel, std::optional<DeadlineWatch::Armed>& armed) {
  // Leaves armed empty, which the callers test before they call Disarm.
  if (!deadline) return {};
  if (DeadlineWatch::Clock::now() >= *deadline) return DeadlineExceeded();
  if (cancel != nullptr) {
    // The callback keeps the bare pointer, so cancel must outlive the armed watch. It does: the
    // watch is a local of Run or QueryStream, and the pointer is freed in the destructor of
    // PgConn.
    armed.emplace(DeadlineWatch::Shared().Arm(*deadline, [cancel] {
      char why[256];
      PQcancel(cancel, why, sizeof why);  // thread-safe by design; a failed request lets it run
    }));
  }
  return {};
}

// A prepared statement that the server no longer holds, or whose plan went stale after the
// table changed: prepared again once.
bool StalePlan(std::string_view sqlstate) {
  // 26000 means the named statement does not exist; 0A000 is what "cached plan must not change
  // result type" carries. 0A000 also covers plainly unsupported features, so RunOnce consults this
  // only for a statement it found in its cache.
  return sqlstate == "0A000" || sqlstate == "26000";
}

std::string Trimmed(const char* text) {
  std::string out = text ? text : "";
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// Quotes a value when it is empty or holds a blank, quote or backslash: it's becomes 'it\'s'. An
// empty value needs its quotes because ParseConnText skips blanks after "=" and would otherwise
// take the next setting as the value.
void AppendConnValue(std::string& out, std::string_view value) {
  bool plain = !value.empty();
  for (char c : value) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\'' || c == '\\') plain = false;
  }
  if (plain) {
    out.append(value);
    return;
  }
  out.push_back('\'');
  for (char c : value) {
    if (c == '\'' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('\'');
}

// The whole text must be a number within int64: "42" gives 42, while "12.50" stops at the dot and
// comes back as text, as does a number out of range.
Value ToInt(const char* text, int len) {
  int64_t n = 0;
  auto [end, ec] = std::from_chars(text, text + len, n);
  if (ec == std::errc() && end == text + len) return n;
  return std::string(text, static_cast<size_t>(len));
}

// Goes through a std::string because strtod needs a terminated text. It also reads the words NaN
// and Infinity, which PostgreSQL prints for such floats.
Value ToDouble(const char* text, int len) {
  std::string s(text, static_cast<size_t>(len));
  char* end = nullptr;
  const double d = std::strtod(s.c_str(), &end);
  if (end == s.c_str() + s.size()) return d;
  return s;
}

// Expects cells in text format, which the final 0 of every send call requests; a bool thus arrives
// as "t" or "f". Types without a case of their own, such as timestamps, stay text.
Value CellOf(const PGresult* res, int row, int col) {
  if (PQgetisnull(res, row, col)) return Null{};
  const char* text = PQgetvalue(res, row, col);
  const int len = PQgetlength(res, row, col);
  switch (PQftype(res, col)) {
    case kInt2Oid:
    case kInt4Oid:
    case kInt8Oid:
    case kOidOid:
      return ToInt(text, len);
    case kBoolOid:
      return int64_t{len > 0 && text[0] == 't' ? 1 : 0};
    case kFloat4Oid:
    case kFloat8Oid:
      return ToDouble(text, len);
    case kNumericOid: {
      // Sums of integer columns come back as numeric; whole ones stay integers.
      Value whole = ToInt(text, len);
      if (std::holds_alternative<int64_t>(whole)) return whole;
      // Takes fractions, so 2.50 becomes the double 2.5, and also whole numbers beyond int64,
      // which then keep only a double's precision.
      return ToDouble(text, len);
    }
    default:
      return std::string(text, static_cast<size_t>(len));
  }
}

// The values of a statement as libpq sends them: text forms, their types where the value
// fixes one, and one letter per value's kind for the statement cache's key.
struct Params {
  // Zero leaves the type for the server to infer.
  std::vector<Oid> types;
  std::vector<std::string> texts;
  std::vector<const char*> values;  // into texts; null for a null value
  std::string kinds;
};

// Expects a fresh Params, since kinds is appended to. The values (7, 1.5, "x", null) give the
// types 20, 701, 0, 0 and the kinds "idsn".
Error BindParams(std::span<const Value> args, Params* out) {
  const size_t n = args.size();
  out->types.assign(n, 0);
  out->texts.assign(n, std::string());
  out->values.assign(n, nullptr);
  for (size_t i = 0; i < n; ++i) {
    if (const auto* v = std::get_if<int64_t>(&args[i])) {
      out->types[i] = kInt8Oid;
      out->texts[i] = std::to_string(*v);
      out->kinds.push_back('i');
    } else if (const auto* d = std::get_if<double>(&args[i])) {
      out->types[i] = kFloat8Oid;
      char buf[32];
      // Writes the shortest text that reads back as the same double, where std::to_string would
      // cut it to six decimals.
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *d);
      out->texts[i] = ec == std::errc() ? std::string(buf, end) : std::to_string(*d);
      out->kinds.push_back('d');
    } else if (const auto* s = std::get_if<std::string>(&args[i])) {
      // Text parameters travel NUL-terminated; a NUL inside would cut the value short.
      if (s->find('\0') != std::string::npos) {
        return Error::Plain("postgres: a text value holds a NUL byte, which text cannot store");
      }
      out->texts[i] = *s;
      out->kinds.push_back('s');  // left to the server to type from its place in the statement
    } else {
      out->kinds.push_back('n');
    }
  }
  // These pointers lead into texts, so texts must stay unchanged until the statement has been
  // handed to libpq. A null value keeps its null pointer, which is how libpq tells NULL from an
  // empty string.
  for (size_t i = 0; i < n; ++i) {
    if (!IsNull(args[i])) out->values[i] = out->texts[i].c_str();
  }
  return {};
}

struct ConnSetting {
  std::string key, value;
};

// Splits "key=value key='quoted value' ..." as libpq reads it.
Result<std::vector<ConnSetting>> ParseConnText(std::string_view text) {
  std::vector<ConnSetting> out;
  size_t i = 0;
  // False past the end of the text, so the skipping loops need no bounds check of their own.
  auto space = [&](size_t at) {
    return at < text.size() && std::isspace(static_cast<unsigned char>(text[at]));
  };
  for (;;) {
    while (space(i)) ++i;
    if (i >= text.size()) return out;
    ConnSetting s;
    while (i < text.size() && text[i] != '=' && !space(i)) s.key.push_back(text[i++]);
    while (space(i)) ++i;
    if (i >= text.size() || text[i] != '=') {
      return Error::Plain("postgres: missing \"=\" after \"" + s.key + "\" in the connection text");
    }
    ++i;
    while (space(i)) ++i;
    if (i < text.size() && text[i] == '\'') {
      ++i;
      bool closed = false;
      while (i < text.size()) {
        const char c = text[i++];
        // A backslash inside quotes takes the next character as it is, which undoes
        // AppendConnValue: 'it\'s' reads as it's.
        if (c == '\\' && i < text.size()) {
          s.value.push_back(text[i++]);
        } else if (c == '\'') {
          closed = true;
          break;
        } else {
          s.value.push_back(c);
        }
      }
      if (!closed)
        return Error::Plain("postgres: unterminated quoted value in the connection text");
    } else {
      while (i < text.size() && !space(i)) s.value.push_back(text[i++]);
    }
    out.push_back(std::move(s));
  }
}

// Settings libpq takes as they are; any other key is a run-time setting of the session.
bool LibpqKeyword(const std::string& key) {
  static const char* const kKeys[] = {"host",    "hostaddr",        "port",
                                      "user",    "password",        "dbname",
                                      "sslmode", "connect_timeout", "application_name",
                                      "options", "sslrootcert",     "sslcert",
                                      "sslkey"};
  for (const char* k : kKeys) {
    if (key == k) return true;
  }
  return false;
}

}  // namespace

// Every free-form value goes through AppendConnValue, so a blank in a password cannot start a new
// setting. TimeZone is not among the keys of LibpqKeyword; Open turns it into "-c
// TimeZone=Asia/Shanghai" for the session.
std::string PgConnText(const Options& o) {
  std::string out = "host=";
  AppendConnValue(out, o.host);
  out += " port=" + std::to_string(o.port) + "  user=";
  AppendConnValue(out, o.user);
  out += " dbname=";
  AppendConnValue(out, o.db_name);
  out += " sslmode=";
  AppendConnValue(out, o.ssl_mode);
  out += "  password=";
  AppendConnValue(out, o.password);
  out += " TimeZone=Asia/Shanghai";
  return out;
}

// libpq rejects keywords it does not know, so the settings are split: known keys pass through, the
// others are folded into the "options" keyword as "-c key=value".
Result<std::unique_ptr<Conn>> PgConn::Open(const std::string& conn_text) {
  auto settings = ParseConnText(conn_text);
  if (!settings.ok()) return settings.TakeError();
  std::vector<std::string> keys, values;
  std::string options;
  for (ConnSetting& s : *settings) {
    if (LibpqKeyword(s.key) && s.key != "options") {
      keys.push_back(std::move(s.key));
      values.push_back(std::move(s.value));
      continue;
    }
    // All parts share one string, joined by blanks in the order they appear, because a second
    // "options" keyword would replace the first.
    if (!options.empty()) options.push_back(' ');
    if (s.key == "options") {
      options += s.value;
      continue;
    }
    // A blank or backslash inside one setting is escaped for the server's option parser.
    options += "-c ";
    for (char c : s.key + "=" + s.value) {
      if (c == ' ' || c == '\\') options.push_back('\\');
      options.push_back(c);
    }
  }
  if (!options.empty()) {
    keys.emplace_back("options");
    values.push_back(std::move(options));
  }
  // Taken only after keys and values are complete: a later push_back could move the strings and
  // leave these pointers dangling.
  std::vector<const char*> key_ptrs, value_ptrs;
  for (size_t i = 0; i < keys.size(); ++i) {
    key_ptrs.push_back(keys[i].c_str());
    value_ptrs.push_back(values[i].c_str());
  }
  // libpq finds the end of the lists by a null keyword.
  key_ptrs.push_back(nullptr);
  value_ptrs.push_back(nullptr);
  // The final 0 keeps dbname a plain name; otherwise libpq could expand it as a connection string.
  PGconn* pg = PQconnectdbParams(key_ptrs.data(), value_ptrs.data(), 0);
  if (pg == nullptr) return Error::Plain("postgres: out of memory");
  // A failed connection still returns an object that must be finished. Its message lives inside
  // that object, so it is copied before PQfinish.
  if (PQstatus(pg) != CONNECTION_OK) {
    std::string text = Trimmed(PQerrorMessage(pg));
    PQfinish(pg);
    return Error::Plain(std::move(text), ErrCategory::kUnavailable);
  }
  // PQgetCancel may give null; ArmCancel then arms nothing, and the deadline is checked only
  // before sending.
  return std::unique_ptr<Conn>(new PgConn(pg, PQgetCancel(pg)));
}

PgConn::~PgConn() {
  if (cancel_ != nullptr) PQfreeCancel(cancel_);
  PQfinish(pg_);
}

// Sets broken_ only if libpq itself reports the link as bad. Callers that leave a pipeline half
// sent or half read set it themselves, as the status can still be good there.
Error PgConn::LinkFailure() {
  if (PQstatus(pg_) != CONNECTION_OK) broken_ = true;
  std::string text = Trimmed(PQerrorMessage(pg_));
  return Error::Plain(text.empty() ? "postgres: lost the connection" : text,
                      ErrCategory::kUnavailable);
}

// Prefers the server's primary message and uses the full formatted text only without one. The
// state is kept in the cause, for example "SQLSTATE 23505", so it stays visible after CategoryOf
// has reduced it to a category.
Error PgConn::FailureOf(const PGresult* res) {
  const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
  const char* primary = PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY);
  if (PQstatus(pg_) != CONNECTION_OK) broken_ = true;
  std::string text = primary ? std::string(primary) : Trimmed(PQresultErrorMessage(res));
  // No state: the reply never came, the link is gone.
  Error e = Error::Plain(std::move(text), state ? CategoryOf(state) : ErrCategory::kUnavailable);
  if (state) e.WithCause(std::string("SQLSTATE ") + state);
  return e;
}

// Only queues the name for closing. A DEALLOCATE sent right away could fail, for a name the server
// no longer knows, and inside a transaction that failure would abort it.
void PgConn::Forget(const std::string& key) {
  auto it = by_key_.find(key);
  if (it == by_key_.end()) return;
  // Copied out because erasing the map entry invalidates it.
  const auto entry = it->second;
  to_close_.push_back(entry->name);
  by_key_.erase(it);
  lru_.erase(entry);
}

// For commands without parameters. PQexec accepts several commands separated by semicolons, which
// RunOnce uses for its rollback, but it must not be called in pipeline mode.
Error PgConn::Control(const std::string& sql) {
  Owned res(PQexec(pg_, sql.c_str()), PQclear);
  if (!res) return LinkFailure();
  const ExecStatusType st = PQresultStatus(res.get());
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) return FailureOf(res.get());
  return {};
}

// The status is tested before each command, so a lost link ends the loop. A name is dropped even
// if its DEALLOCATE failed; otherwise the loop would retry it forever.
void PgConn::CloseForgotten() {
  while (!to_close_.empty() && PQtransactionStatus(pg_) == PQTRANS_IDLE) {
    IgnoreError(Control("DEALLOCATE " + to_close_.back()),
                "a statement left prepared only costs server memory until the link closes");
    to_close_.pop_back();
  }
}

// Takes SQL whose placeholders are already numbered. When stale_plan comes back true, the cache
// entry is gone and a second call prepares the statement anew.
Result<PgConn::Owned> PgConn::RunOnce(const std::string& sql, std::span<const Value> args,
                                      bool* stale_plan) {
  *stale_plan = false;
  const PGTransactionStatusType tx = PQtransactionStatus(pg_);
  if (tx == PQTRANS_INERROR) {
    return Error::Plain("postgres: the transaction was aborted by an earlier failure");
  }
  if (tx == PQTRANS_UNKNOWN) return LinkFailure();
  // Has to come before pipeline mode is entered, since it works through PQexec.
  CloseForgotten();

  const size_t n = args.size();
  Params params;
  if (Error e = BindParams(args, &params)) return e;
  const std::vector<Oid>& types = params.types;
  const std::vector<const char*>& values = params.values;
  // The kinds belong to the key because parameter types are fixed when a statement is prepared:
  // the same text run with 7 and with "7" gives two entries, ending in "i" and "s".
  std::string key = sql;
  key.push_back('\0');
  key += params.kinds;

  const bool cacheable = n > 0 || IsRowStatement(sql);
  std::string name;
  bool prepare = false;
  if (cacheable) {
    if (auto it = by_key_.find(key); it != by_key_.end()) {
      // splice moves the node to the front without invalidating the iterator stored in by_key_.
      lru_.splice(lru_.begin(), lru_, it->second);
      name = it->second->name;
    } else {
      // The counter only rises, so a new name cannot clash with an old one still waiting in
      // to_close_.
      name = "lr_" + std::to_string(++next_name_);
      prepare = true;
    }
  }
  // PostgreSQL aborts the whole transaction when a statement fails. The savepoint limits the
  // damage to this one statement, and the caller can carry on.
  const bool wrap = tx == PQTRANS_INTRANS;
  const int count = static_cast<int>(n);

  enum class Step { kSavepoint, kPrepare, kStatement, kRelease };
  std::vector<Step> steps;
  if (PQenterPipelineMode(pg_) != 1) return LinkFailure();
  bool sent = true;
  if (wrap) {
    // Uses PQsendQueryParams although there are no values, because a pipeline carries
    // extended-protocol commands.
    sent = sent && PQsendQueryParams(pg_, (std::string("SAVEPOINT ") + kStatementSavepoint).c_str(),
                                     0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    steps.push_back(Step::kSavepoint);
  }
  if (prepare) {
    sent = sent && PQsendPrepare(pg_, name.c_str(), sql.c_str(), count, types.data()) == 1;
    steps.push_back(Step::kPrepare);
  }
  if (cacheable) {
    sent = sent &&
           PQsendQueryPrepared(pg_, name.c_str(), count, values.data(), nullptr, nullptr, 0) == 1;
  } else {
    sent = sent && PQsendQueryParams(pg_, sql.c_str(), count, types.data(), values.data(), nullptr,
                                     nullptr, 0) == 1;
  }
  steps.push_back(Step::kStatement);
  if (wrap) {
    sent = sent &&
           PQsendQueryParams(pg_, (std::string("RELEASE SAVEPOINT ") + kStatementSavepoint).c_str(),
                             0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    steps.push_back(Step::kRelease);
  }
  // The sync closes the pipeline. After an error the server skips the remaining commands up to
  // this point, and they come back as PGRES_PIPELINE_ABORTED.
  sent = sent && PQpipelineSync(pg_) == 1;
  if (!sent) {
    Error e = LinkFailure();
    broken_ = true;  // the pipeline's state is unknown now
    return e;
  }

  // Each command's results end with a null; the sync point ends the pipeline.
  std::vector<Owned> firsts;
  firsts.reserve(steps.size());
  for (size_t i = 0; i < steps.size(); ++i) firsts.emplace_back(nullptr, PQclear);
  // With savepoint, statement and release the replies run result, null, result, null, result,
  // null, sync, and cmd goes from 0 to 3. Two nulls in a row, or a null after the last step, mean
  // the sync will not come.
  size_t cmd = 0;
  int nulls = 0;
  bool lost = false;
  for (;;) {
    PGresult* res = PQgetResult(pg_);
    if (res == nullptr) {
      if (++nulls > 1 || cmd >= steps.size()) {
        lost = true;
        break;
      }
      ++cmd;
      continue;
    }
    nulls = 0;
    if (PQresultStatus(res) == PGRES_PIPELINE_SYNC) {
      PQclear(res);
      break;
    }
    // Keeps the first result of a step and frees later ones, so slots stay matched to steps.
    if (cmd < steps.size() && !firsts[cmd]) {
      firsts[cmd].reset(res);
    } else {
      PQclear(res);
    }
  }
  if (lost || PQexitPipelineMode(pg_) != 1) {
    Error e = LinkFailure();
    broken_ = true;
    return e;
  }

  // Reports the first fatal step. Skipped steps carry the aborted status, not the fatal one, so a
  // failed prepare is not hidden behind the statement that never ran.
  Error failure;
  Owned statement(nullptr, PQclear);
  bool prepared_ok = false;
  bool savepoint_set = false;
  for (size_t i = 0; i < steps.size(); ++i) {
    PGresult* res = firsts[i].get();
    const ExecStatusType st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (steps[i] == Step::kSavepoint) savepoint_set = ok;
    if (steps[i] == Step::kPrepare) prepared_ok = ok;
    if (steps[i] == Step::kStatement && ok) statement = std::move(firsts[i]);
    if (st == PGRES_FATAL_ERROR && !failure) {
      failure = res ? FailureOf(res) : LinkFailure();
      const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
      // A statement prepared in this same call is not retried: its plan is new, so the same state
      // has another cause.
      if (steps[i] == Step::kStatement && cacheable && !prepare && state && StalePlan(state)) {
        *stale_plan = true;
      }
    }
  }
  // Enters the cache only after the server confirmed the prepare, yet even if the statement then
  // failed: prepared statements are not undone by a rollback.
  if (prepared_ok) {
    lru_.push_front(Prepared{key, name});
    by_key_.emplace(lru_.front().key, lru_.begin());
    // One entry is added per call, so dropping the least recently used one restores the limit. Its
    // key and name are read before the node goes.
    if (lru_.size() > kStatementCacheSize) {
      by_key_.erase(lru_.back().key);
      to_close_.push_back(lru_.back().name);
      lru_.pop_back();
    }
  }
  if (*stale_plan) Forget(key);
  if (!failure && !statement) failure = Error::Plain("postgres: no result for the statement");
  if (failure) {
    // Rolling back makes the transaction usable again with its earlier statements kept; the
    // release is needed too, because a rollback to a savepoint leaves the savepoint in place.
    if (wrap && savepoint_set && !broken_) {
      IgnoreError(Control(std::string("ROLLBACK TO SAVEPOINT ") + kStatementSavepoint +
                          "; RELEASE SAVEPOINT " + kStatementSavepoint),
                  "the statement's failure is what the caller must see");
    }
    return failure;
  }
  return statement;
}

Result<PgConn::Owned> PgConn::Run(std::string_view sql, std::span<const Value> args) {
  NumberedSql numbered = NumberPlaceholders(sql);
  if (Error e = ArgsMatch(numbered, args.size())) return e;
  std::optional<DeadlineWatch::Armed> armed;
  if (Error e = ArmCancel(deadline_, cancel_, armed)) return e;
  bool stale = false;
  auto r = RunOnce(numbered.sql, args, &stale);
  // One retry only; a second stale answer is returned as the error. Inside a transaction this
  // works because RunOnce has already rolled back to its savepoint.
  if (!r.ok() && stale) r = RunOnce(numbered.sql, args, &stale);
  // A cancel request names the connection, not a statement, so one that arrives late could stop
  // the next statement. Once it has fired the connection is given up, even when the result is
  // good.
  if (armed && armed->Disarm()) {
    broken_ = true;
    // A statement that ended before the cancel reached it keeps its result.
    if (!r.ok()) return DeadlineExceeded().WithCause(r.error().message());
  }
  return r;
}

// Cells are copied into Values, so the libpq result can be freed on return. A query without
// matches still fills the column names.
Result<ResultSet> PgConn::Query(std::string_view sql, std::span<const Value> args) {
  auto r = Run(sql, args);
  if (!r.ok()) return r.TakeError();
  const PGresult* res = r->get();
  ResultSet out;
  const int cols = PQnfields(res);
  const int rows = PQntuples(res);
  out.columns.reserve(static_cast<size_t>(cols));
  for (int c = 0; c < cols; ++c) out.columns.emplace_back(PQfname(res, c));
  out.rows.reserve(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    std::vector<Value>& row = out.rows.emplace_back();
    row.reserve(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c) row.push_back(CellOf(res, i, c));
  }
  return out;
}

// Rows reach fn as they arrive, so a failure midway is returned after fn has already seen some of
// them. On success the result is the number of rows passed on.
Result<int64_t> PgConn::QueryStream(std::string_view sql, std::span<const Value> args,
                                    const RowFn& fn) {
  // Inside a transaction each statement runs under a savepoint of its own (see Run): such
  // reads are collected first.
  if (PQtransactionStatus(pg_) != PQTRANS_IDLE) return QueryEach(sql, args, fn);
  NumberedSql numbered = NumberPlaceholders(sql);
  if (Error e = ArgsMatch(numbered, args.size())) return e;
  Params params;
  if (Error e = BindParams(args, &params)) return e;
  std::optional<DeadlineWatch::Armed> armed;
  if (Error e = ArmCancel(deadline_, cancel_, armed)) return e;
  CloseForgotten();
  // Unnamed: a long read is rare and not worth a place in the statement cache. Sent as a
  // pipeline of its own, as every other statement is: libpq ends the row-by-row mode only when
  // a pipeline moves on (or a statement is sent outside one), so the next pipeline's statement
  // would otherwise still be read row by row.
  if (PQenterPipelineMode(pg_) != 1) return LinkFailure();
  if (PQsendQueryParams(pg_, numbered.sql.c_str(), static_cast<int>(args.size()),
                        params.types.data(), params.values.data(), nullptr, nullptr, 0) != 1 ||
      PQpipelineSync(pg_) != 1) {
    Error e = LinkFailure();
    broken_ = true;  // the pipeline's state is unknown now
    return e;
  }
  // libpq accepts this only after the send and before the first result is read.
  if (PQsetSingleRowMode(pg_) != 1) {
    broken_ = true;  // results of the statement are left unread
    return Error::Plain("postgres: could not read the result row by row");
  }
  int64_t rows = 0;
  Error failure;
  std::vector<Value> row;
  // Every result is read to the end, so the connection is ready for its next statement.
  while (PGresult* got = PQgetResult(pg_)) {
    Owned res(got, PQclear);
    const ExecStatusType st = PQresultStatus(got);
    // Each row comes as a result of its own, followed by an empty PGRES_TUPLES_OK that marks the
    // end. After a failure, further rows are read but no longer passed on.
    if (st == PGRES_SINGLE_TUPLE && !failure) {
      const int cols = PQnfields(got);
      row.clear();
      for (int c = 0; c < cols; ++c) row.push_back(CellOf(got, 0, c));
      fn(ValuesRow(row));
      ++rows;
    } else if (st != PGRES_SINGLE_TUPLE && st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK &&
               !failure) {
      failure = FailureOf(got);
    }
  }
  // The null that ended the loop closed the statement only; the sync is a further result and must
  // be read before pipeline mode can be left.
  Owned sync(PQgetResult(pg_), PQclear);
  if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC || PQexitPipelineMode(pg_) != 1) {
    Error e = LinkFailure();
    broken_ = true;
    // The statement's own failure says more than the broken pipeline, so it wins.
    if (!failure) failure = e;
  }
  // As in Run, a fired cancel costs the connection, but a read that finished first still returns
  // its count.
  if (armed && armed->Disarm()) {
    broken_ = true;
    if (failure) return DeadlineExceeded().WithCause(failure.message());
  }
  if (failure) return failure;
  return rows;
}

Result<ExecResult> PgConn::Exec(std::string_view sql, std::span<const Value> args) {
  auto r = Run(sql, args);
  if (!r.ok()) return r.TakeError();
  PGresult* res = r->get();
  ExecResult out;
  const char* tuples = PQcmdTuples(res);
  // Commands without a count, such as CREATE TABLE, give an empty string, and rows_affected keeps
  // its initial value.
  if (tuples && *tuples) out.rows_affected = std::atoll(tuples);
  const int rows = PQntuples(res);
  // The key is the first column of the last returned row: an INSERT ... RETURNING id that yields
  // 5, 6 and 7 reports 7. A key that is not an integer leaves last_insert_id alone.
  if (rows > 0 && PQnfields(res) > 0) {
    const Value key = CellOf(res, rows - 1, 0);
    if (const auto* id = std::get_if<int64_t>(&key)) out.last_insert_id = *id;
  }
  return out;
}

// The write flag has no effect here. Queued names are closed before BEGIN because CloseForgotten
// does nothing inside a transaction.
Error PgConn::Begin(bool) {
  if (PQtransactionStatus(pg_) != PQTRANS_IDLE) {
    return Error::Plain("postgres: a transaction is already open on this connection");
  }
  CloseForgotten();
  return Control("BEGIN");
}

Error PgConn::Commit() {
  // The rollback is sent even though an error is returned, so the connection becomes idle and
  // Healthy can accept it again.
  if (PQtransactionStatus(pg_) == PQTRANS_INERROR) {
    IgnoreError(Control("ROLLBACK"), "the aborted transaction is what the caller must see");
    return Error::Plain("postgres: the transaction was aborted by an earlier failure");
  }
  Owned res(PQexec(pg_, "COMMIT"), PQclear);
  if (!res) return LinkFailure();
  if (PQresultStatus(res.get()) != PGRES_COMMAND_OK) return FailureOf(res.get());
  // The server answers COMMIT of an aborted transaction with ROLLBACK.
  if (std::strcmp(PQcmdStatus(res.get()), "ROLLBACK") == 0) {
    return Error::Plain("postgres: the transaction was rolled back instead of committed");
  }
  // Names queued during the transaction can be closed now that the connection is idle.
  CloseForgotten();
  return {};
}

// Without an open transaction this succeeds and sends nothing, so it may follow a Commit that
// already ended the transaction.
Error PgConn::Rollback() {
  if (PQtransactionStatus(pg_) == PQTRANS_IDLE) return {};
  Error e = Control("ROLLBACK");
  CloseForgotten();
  return e;
}

// A savepoint name cannot travel as a parameter and is pasted into the SQL, so it must pass
// ValidSavepointName first; the next two methods keep the same rule.
Error PgConn::Savepoint(std::string_view name) {
  if (!ValidSavepointName(name)) return Error::Plain("postgres: invalid savepoint name");
  return Control("SAVEPOINT " + std::string(name));
}

Error PgConn::ReleaseSavepoint(std::string_view name) {
  if (!ValidSavepointName(name)) return Error::Plain("postgres: invalid savepoint name");
  return Control("RELEASE SAVEPOINT " + std::string(name));
}

// Also works after a failure has aborted the transaction, and leaves the savepoint defined, so it
// can be rolled back to again.
Error PgConn::RollbackToSavepoint(std::string_view name) {
  if (!ValidSavepointName(name)) return Error::Plain("postgres: invalid savepoint name");
  return Control("ROLLBACK TO SAVEPOINT " + std::string(name));
}

// An open or aborted transaction counts as unhealthy too, so a connection must be committed or
// rolled back before it passes.
bool PgConn::Healthy() const {
  return !broken_ && PQstatus(pg_) == CONNECTION_OK && PQtransactionStatus(pg_) == PQTRANS_IDLE;
}

}  // namespace lr::db
