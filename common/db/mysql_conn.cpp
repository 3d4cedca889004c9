/*
 * Drives one MySQL or MariaDB connection through the C client library. Query, QueryStream and Exec
 * meet in Run, which arms the deadline and calls RunOnce to prepare, bind, execute and fetch, a
 * second time if a cached statement went stale. Transaction control goes as plain text through
 * Control. Shared flags tie the two paths together: tx_lost_ records that the server ended the
 * transaction by itself, and statements and savepoints are then refused until Rollback or Commit
 * clears it; broken_ is never reset and keeps the connection unhealthy.
 */
#include "common/db/mysql_conn.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "common/db/deadline_watch.h"
#include "common/db/sql_text.h"

namespace lr::db {
namespace {

bool LinkLost(unsigned int code);

// Lost links are sorted out first, so the switch sees only codes that leave the connection usable
// or that came while connecting. kConflict is the category that lets a whole transaction be run
// again.
ErrCategory CategoryOf(unsigned int code) {
  if (LinkLost(code)) return ErrCategory::kUnavailable;
  switch (code) {
    case ER_DUP_ENTRY:
    case ER_DUP_ENTRY_WITH_KEY_NAME:
    case ER_DUP_UNIQUE:
      return ErrCategory::kUniqueViolation;
    case ER_LOCK_DEADLOCK:
    // By default a lock wait time-out undoes only the statement, while a deadlock undoes the whole
    // transaction. Both are conflicts here; CheckTransaction finds out whether the transaction
    // still stands.
    case ER_LOCK_WAIT_TIMEOUT:
      return ErrCategory::kConflict;
    // out of connections, memory or disk; no way to the server
    case ER_CON_COUNT_ERROR:
    case ER_TOO_MANY_USER_CONNECTIONS:
    case ER_OUT_OF_RESOURCES:
    case ER_OUTOFMEMORY:
    case ER_OUT_OF_SORTMEMORY:
    case ER_DISK_FULL:
    case ER_RECORD_FILE_FULL:
    case CR_OUT_OF_MEMORY:
    case CR_UNKNOWN_HOST:
      return ErrCategory::kUnavailable;
    default:
      return ErrCategory::kOther;
  }
}

// The server closes the connection after a shutdown or kill notice, so those end it too.
bool LinkLost(unsigned int code) {
  return code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST ||
         code == CR_SERVER_LOST_EXTENDED || code == CR_CONN_HOST_ERROR ||
         code == CR_CONNECTION_ERROR || code == CR_COMMANDS_OUT_OF_SYNC ||
         code == ER_SERVER_SHUTDOWN || code == ER_CONNECTION_KILLED;
}

Error Failure(unsigned int code, const char* text) {
  Error e = Error::Plain(text && *text ? text : "mysql: unknown failure", CategoryOf(code));
  e.WithCause("error " + std::to_string(code));
  return e;
}

// Gives a DECIMAL's text the narrowest type that reads all of it: "42" becomes an integer; "42.50"
// stops from_chars at the point and becomes the double 42.5. A whole number too large for int64_t
// also becomes a double, with a double's precision.
Value WholeOrDecimal(std::string text) {
  int64_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec == std::errc() && end == text.data() + text.size()) return n;
  char* stop = nullptr;
  const double d = std::strtod(text.c_str(), &stop);
  if (stop == text.c_str() + text.size()) return d;
  return text;
}

// The client library widens each of these types into the 64-bit buffer RunOnce binds for it.
bool IsIntegerField(enum_field_types t) {
  switch (t) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_YEAR:
      return true;
    default:
      return false;
  }
}

std::once_flag library_once;

struct StmtCloser {
  void operator()(MYSQL_STMT* s) const {
    if (s) mysql_stmt_close(s);
  }
};

// Waits on the kill's own connection; the statement's thread is blocked meanwhile.
constexpr unsigned int kKillTimeoutSeconds = 5;
constexpr std::string_view kKillConnection = "KILL CONNECTION ";

// Room for a text value of a streamed read; a longer one is fetched on its own.
constexpr unsigned long kStreamedText = 4096;

// Ends the server connection id (its statement stops, its transaction rolls back). When the
// server cannot be asked, the socket is shut so the blocked call returns at once.
void KillConnection(const Options& o, unsigned long id, my_socket fd) {
  bool killed = false;
  if (MYSQL* my = mysql_init(nullptr)) {
    unsigned int protocol = MYSQL_PROTOCOL_TCP;
    unsigned int timeout = kKillTimeoutSeconds;
    mysql_options(my, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_options(my, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_options(my, MYSQL_OPT_READ_TIMEOUT, &timeout);
    mysql_options(my, MYSQL_OPT_WRITE_TIMEOUT, &timeout);
    const char* host = o.host.empty() ? nullptr : o.host.c_str();
    // Logs in as the same user, who may kill their own connections without further rights. No
    // database is chosen, as KILL needs none.
    if (mysql_real_connect(my, host, o.user.c_str(), o.password.c_str(), nullptr,
                           static_cast<unsigned int>(o.port), nullptr, 0) != nullptr) {
      // The id is the server's own number for the connection, never outside input; both
      // MySQL and MariaDB take this form (MySQL 8 has no kill command in the protocol).
      const std::string kill = std::string(kKillConnection) + std::to_string(id);
      killed = mysql_real_query(my, kill.data(), kill.size()) == 0;
    }
    mysql_close(my);
  }
  // Shut down, not closed: the descriptor still belongs to the blocked handle, and closing it here
  // would let its number be reused under that handle.
  if (!killed) ::shutdown(fd, SHUT_RDWR);
}

}  // namespace

Result<std::unique_ptr<Conn>> MySqlConn::Open(const Options& o) {
  // The library's global set-up is not safe to run from two threads at once.
  std::call_once(library_once, [] { mysql_library_init(0, nullptr, nullptr); });
  MYSQL* my = mysql_init(nullptr);
  if (my == nullptr) return Error::Plain("mysql: out of memory");
  // Without this the library would take a Unix socket for a local host and ignore the port.
  unsigned int protocol = MYSQL_PROTOCOL_TCP;
  mysql_options(my, MYSQL_OPT_PROTOCOL, &protocol);
  mysql_options(my, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  const char* host = o.host.empty() ? nullptr : o.host.c_str();
  // CLIENT_FOUND_ROWS makes an UPDATE count the rows it matched: setting a column to the value it
  // already has counts 1, not 0.
  if (mysql_real_connect(my, host, o.user.c_str(), o.password.c_str(), o.db_name.c_str(),
                         static_cast<unsigned int>(o.port), nullptr,
                         CLIENT_FOUND_ROWS) == nullptr) {
    // The code and text live in the handle, so they are copied before mysql_close frees it.
    Error e = Failure(mysql_errno(my), mysql_error(my));
    mysql_close(my);
    return e;
  }
  return std::unique_ptr<Conn>(new MySqlConn(my, o));
}

MySqlConn::~MySqlConn() {
  // Statements are closed while their connection is still open to tell the server to drop them.
  for (Cached& c : lru_) mysql_stmt_close(c.stmt);
  mysql_close(my_);
}

Error MySqlConn::LinkFailure() {
  const unsigned int code = mysql_errno(my_);
  // A call that failed without leaving a code also counts as a broken link, unlike in
  // StatementFailure.
  if (code == 0 || LinkLost(code)) broken_ = true;
  return Failure(code, mysql_error(my_));
}

Error MySqlConn::StatementFailure(MYSQL_STMT* stmt) {
  const unsigned int code = mysql_stmt_errno(stmt);
  if (LinkLost(code)) broken_ = true;
  return Failure(code, mysql_stmt_error(stmt));
}

// The failure for every call made after the server ended the transaction. Its kConflict category
// lets the whole transaction run again, and the text keeps the first cause.
Error MySqlConn::Lost() const {
  return Error::Plain("mysql: the server rolled the transaction back: " + tx_lost_reason_,
                      ErrCategory::kConflict);
}

// Called after a failed prepare or execute to learn whether the transaction survived: a deadlock
// clears the server's in-transaction flag and sets tx_lost_, a duplicate key leaves both alone.
// Outside a transaction a cleared flag is normal, hence the early return.
void MySqlConn::CheckTransaction() {
  if (!in_tx_ || broken_) return;
  // An error reply carries no status flags; the reply to a no-op brings them up to date.
  static constexpr std::string_view kNoOp = "DO 0";
  if (mysql_real_query(my_, kNoOp.data(), kNoOp.size()) != 0) {
    if (LinkLost(mysql_errno(my_))) broken_ = true;
    return;
  }
  if ((my_->server_status & SERVER_STATUS_IN_TRANS) == 0) tx_lost_ = true;
}

// Sends sql as it stands, with no bound values, so callers pass only fixed words and names that
// ValidSavepointName has accepted.
Error MySqlConn::Control(const std::string& sql) {
  if (mysql_real_query(my_, sql.data(), sql.size()) != 0) return LinkFailure();
  // Control statements return no rows; a result would be left unread otherwise.
  if (MYSQL_RES* res = mysql_store_result(my_)) mysql_free_result(res);
  return {};
}

// With cache set, the returned statement belongs to the cache and the caller must not close it;
// otherwise the caller owns it.
Result<MYSQL_STMT*> MySqlConn::Prepare(std::string_view sql, bool cache) {
  if (cache) {
    if (auto it = by_sql_.find(sql); it != by_sql_.end()) {
      // splice moves the entry to the front without invalidating the list iterators that by_sql_
      // holds.
      lru_.splice(lru_.begin(), lru_, it->second);
      return it->second->stmt;
    }
  }
  MYSQL_STMT* stmt = mysql_stmt_init(my_);
  if (stmt == nullptr) return LinkFailure();
  const my_bool update_max = 1;
  // Makes mysql_stmt_store_result work out each column's max_length, from which RunOnce sizes its
  // text buffers.
  mysql_stmt_attr_set(stmt, STMT_ATTR_UPDATE_MAX_LENGTH, &update_max);
  if (mysql_stmt_prepare(stmt, sql.data(), sql.size()) != 0) {
    Error e = StatementFailure(stmt);
    mysql_stmt_close(stmt);
    return e;
  }
  if (!cache) return stmt;
  lru_.push_front(Cached{std::string(sql), stmt});
  by_sql_.emplace(lru_.front().sql, lru_.begin());
  if (lru_.size() > kStatementCacheSize) {
    // The least recently used statement is at the back. Its map entry goes first, because the
    // lookup reads the text that pop_back destroys.
    by_sql_.erase(lru_.back().sql);
    mysql_stmt_close(lru_.back().stmt);
    lru_.pop_back();
  }
  return stmt;
}

void MySqlConn::Forget(std::string_view sql) {
  auto it = by_sql_.find(sql);
  if (it == by_sql_.end()) return;
  // Copied out, since erasing the map entry destroys the iterator stored in it.
  const auto entry = it->second;
  by_sql_.erase(it);
  mysql_stmt_close(entry->stmt);
  lru_.erase(entry);
}

// One attempt at a statement. rows gets the column names and, when each is null, the rows; exec
// gets the counts, for a read the number of rows. *stale tells Run that the cached statement was
// dropped and a second attempt is worthwhile.
Error MySqlConn::RunOnce(std::string_view sql, std::span<const Value> args, ResultSet* rows,
                         ExecResult* exec, bool* stale, const RowFn* each) {
  *stale = false;
  // Without values, only what IsRowStatement accepts is cached, so one-off statements do not push
  // out those that repeat.
  const bool cache = !args.empty() || IsRowStatement(sql);
  auto prepared = Prepare(sql, cache);
  if (!prepared.ok()) {
    CheckTransaction();
    return prepared.TakeError();
  }
  MYSQL_STMT* stmt = *prepared;
  // Closes an uncached statement on every way out; for a cached one it holds null.
  const std::unique_ptr<MYSQL_STMT, StmtCloser> own(cache ? nullptr : stmt);

  const unsigned long want = mysql_stmt_param_count(stmt);
  // mysql_stmt_bind_param takes the array without a length and would read past the end of a short
  // one.
  if (want != args.size()) {
    return Error::Plain("mysql: the statement takes " + std::to_string(want) + " values, got " +
                        std::to_string(args.size()));
  }
  const size_t n = args.size();
  // The binds point into the vectors below, so these are sized once and must neither grow nor go
  // away before the statement has executed.
  std::vector<MYSQL_BIND> params(n);
  std::vector<int64_t> ints(n);
  std::vector<double> doubles(n);
  std::vector<unsigned long> lengths(n);
  for (size_t i = 0; i < n; ++i) {
    MYSQL_BIND& b = params[i];
    std::memset(&b, 0, sizeof b);
    if (const auto* v = std::get_if<int64_t>(&args[i])) {
      ints[i] = *v;
      b.buffer_type = MYSQL_TYPE_LONGLONG;
      b.buffer = &ints[i];
    } else if (const auto* d = std::get_if<double>(&args[i])) {
      doubles[i] = *d;
      b.buffer_type = MYSQL_TYPE_DOUBLE;
      b.buffer = &doubles[i];
    } else if (const auto* s = std::get_if<std::string>(&args[i])) {
      lengths[i] = s->size();
      b.buffer_type = MYSQL_TYPE_STRING;
      // The library only reads input buffers; the cast merely satisfies the struct's type. The
      // text is not copied, so args must outlive the execute.
      b.buffer = const_cast<char*>(s->data());
      b.buffer_length = s->size();
      b.length = &lengths[i];
    } else {
      b.buffer_type = MYSQL_TYPE_NULL;
    }
  }
  if (n > 0 && mysql_stmt_bind_param(stmt, params.data()) != 0) return StatementFailure(stmt);
  if (mysql_stmt_execute(stmt) != 0) {
    // Failure and code are both read before Forget closes the statement that holds them.
    Error e = StatementFailure(stmt);
    const unsigned int code = mysql_stmt_errno(stmt);
    // Prepared again by the server before it ran; or run, but with more or fewer columns than
    // the statement's bound results, after its table changed: a read is safe to run again.
    if (cache && (code == ER_NEED_REPREPARE ||
                  (code == CR_NEW_STMT_METADATA && FirstWord(sql) == "SELECT"))) {
      Forget(sql);
      *stale = true;
    }
    CheckTransaction();
    return e;
  }

  MYSQL_RES* meta = mysql_stmt_result_metadata(stmt);
  if (meta == nullptr) {
    // An INSERT has no metadata and no fields. Fields without metadata mean that fetching the
    // metadata failed.
    if (mysql_stmt_field_count(stmt) > 0) return StatementFailure(stmt);
    exec->rows_affected = static_cast<int64_t>(mysql_stmt_affected_rows(stmt));
    exec->last_insert_id = static_cast<int64_t>(mysql_stmt_insert_id(stmt));
    return {};
  }
  std::unique_ptr<MYSQL_RES, void (*)(MYSQL_RES*)> own_meta(meta, mysql_free_result);
  // Handed over row by row, the result stays on the server until each row is fetched.
  if (each == nullptr && mysql_stmt_store_result(stmt) != 0) return StatementFailure(stmt);
  // Declared after own, so it runs first and frees the result before an uncached statement is
  // closed. It also discards the unread rows of a streamed read that ends early, by a failure or
  // by fn throwing; the connection could not take its next command otherwise.
  struct FreeResult {
    MYSQL_STMT* s;
    ~FreeResult() { mysql_stmt_free_result(s); }
  } free_result{stmt};

  const unsigned int cols = mysql_num_fields(meta);
  MYSQL_FIELD* fields = mysql_fetch_fields(meta);
  // mysql_stmt_fetch writes through pointers into these vectors on each row, so they keep their
  // size until the loop ends.
  std::vector<MYSQL_BIND> out(cols);
  std::vector<int64_t> out_ints(cols);
  std::vector<double> out_doubles(cols);
  std::vector<std::string> out_text(cols);
  std::vector<unsigned long> out_len(cols);
  std::vector<my_bool> out_null(cols), out_error(cols);
  rows->columns.clear();
  for (unsigned int c = 0; c < cols; ++c) {
    rows->columns.emplace_back(fields[c].name, fields[c].name_length);
    MYSQL_BIND& b = out[c];
    std::memset(&b, 0, sizeof b);
    b.length = &out_len[c];
    b.is_null = &out_null[c];
    b.error = &out_error[c];
    if (IsIntegerField(fields[c].type)) {
      b.buffer_type = MYSQL_TYPE_LONGLONG;
      b.buffer = &out_ints[c];
      b.is_unsigned = (fields[c].flags & UNSIGNED_FLAG) != 0;
    } else if (fields[c].type == MYSQL_TYPE_DOUBLE || fields[c].type == MYSQL_TYPE_FLOAT) {
      b.buffer_type = MYSQL_TYPE_DOUBLE;
      b.buffer = &out_doubles[c];
    } else {
      // The widest value is known only of a stored result; a longer one is read apart below.
      out_text[c].resize(std::max<unsigned long>(fields[c].max_length, each ? kStreamedText : 1));
      b.buffer_type = MYSQL_TYPE_STRING;
      b.buffer = out_text[c].data();
      b.buffer_length = out_text[c].size();
    }
  }
  if (mysql_stmt_bind_result(stmt, out.data()) != 0) return StatementFailure(stmt);
  std::vector<Value> streamed;
  int64_t count = 0;
  for (;;) {
    const int rc = mysql_stmt_fetch(stmt);
    if (rc == MYSQL_NO_DATA) break;
    // Only 1 is a failure. MYSQL_DATA_TRUNCATED passes through: it means that a value outgrew its
    // buffer, which is handled column by column below.
    if (rc == 1) return StatementFailure(stmt);
    // A streamed read fills the same vector for each row, so what fn is shown is overwritten by
    // the next one.
    std::vector<Value>& row = each ? streamed : rows->rows.emplace_back();
    row.clear();
    row.reserve(cols);
    for (unsigned int c = 0; c < cols; ++c) {
      if (out_null[c]) {
        row.emplace_back(Null{});
        continue;
      }
      switch (out[c].buffer_type) {
        case MYSQL_TYPE_LONGLONG:
          row.emplace_back(out_ints[c]);
          break;
        case MYSQL_TYPE_DOUBLE:
          row.emplace_back(out_doubles[c]);
          break;
        default: {
          std::string text;
          // out_len has the value's true length even when the buffer was too small: a 10000-byte
          // text in a 4096-byte buffer is fetched again at its full size.
          if (out_len[c] > out_text[c].size()) {
            // Longer than the widest value the server announced: read it whole.
            text.resize(out_len[c]);
            MYSQL_BIND whole;
            std::memset(&whole, 0, sizeof whole);
            unsigned long got = 0;
            whole.buffer_type = MYSQL_TYPE_STRING;
            whole.buffer = text.data();
            whole.buffer_length = text.size();
            whole.length = &got;
            if (mysql_stmt_fetch_column(stmt, &whole, c, 0) != 0) return StatementFailure(stmt);
          } else {
            text.assign(out_text[c].data(), out_len[c]);
          }
          if (fields[c].type == MYSQL_TYPE_NEWDECIMAL || fields[c].type == MYSQL_TYPE_DECIMAL) {
            row.push_back(WholeOrDecimal(std::move(text)));
          } else {
            row.emplace_back(std::move(text));
          }
        }
      }
    }
    ++count;
    if (each) (*each)(ValuesRow(row));
  }
  exec->rows_affected = count;
  return {};
}

// The one way to run a statement with its deadline and its single repeat. each is null when the
// rows are to be collected.
Error MySqlConn::Run(std::string_view sql, std::span<const Value> args, ResultSet* rows,
                     ExecResult* exec, const RowFn* each) {
  if (tx_lost_) return Lost();
  std::optional<DeadlineWatch::Armed> armed;
  if (deadline_) {
    // Nothing has been sent yet, so the connection stays healthy.
    if (DeadlineWatch::Clock::now() >= *deadline_) return DeadlineExceeded();
    // The action runs on the watch's thread while this one is blocked in the library, so the id
    // and socket are read now and my_ is not touched there. The pointer to options_ stays valid
    // because armed is disarmed, waiting for a running kill, before Run is left.
    armed.emplace(DeadlineWatch::Shared().Arm(
        *deadline_, [options = &options_, id = mysql_thread_id(my_), fd = mysql_get_socket(my_)] {
          KillConnection(*options, id, fd);
        }));
  }
  bool stale = false;
  // A stale statement fails before any row is fetched, so a streamed read is safe to repeat.
  Error e = RunOnce(sql, args, rows, exec, &stale, each);
  // Not repeated once the transaction is lost: the statement would then run outside it and take
  // effect on its own.
  if (e && stale && !tx_lost_ && !broken_) {
    *rows = ResultSet();
    *exec = ExecResult();
    e = RunOnce(sql, args, rows, exec, &stale, each);
  }
  // True means the kill ran, so the connection cannot be used again even if the statement itself
  // succeeded.
  if (armed && armed->Disarm()) {
    broken_ = true;
    // A statement that ended before the kill reached it keeps its result.
    if (e) return DeadlineExceeded().WithCause(e.message());
  }
  if (e && tx_lost_) tx_lost_reason_ = e.message();
  return e;
}

Result<ResultSet> MySqlConn::Query(std::string_view sql, std::span<const Value> args) {
  ResultSet rows;
  ExecResult exec;
  if (Error e = Run(sql, args, &rows, &exec)) return e;
  return rows;
}

Result<int64_t> MySqlConn::QueryStream(std::string_view sql, std::span<const Value> args,
                                       const RowFn& fn) {
  ResultSet rows;
  ExecResult exec;
  // rows gets only the column names here; each row goes to fn.
  if (Error e = Run(sql, args, &rows, &exec, &fn)) return e;
  return exec.rows_affected;
}

// Rows the statement returns are read and dropped, leaving rows_affected as their number.
Result<ExecResult> MySqlConn::Exec(std::string_view sql, std::span<const Value> args) {
  ResultSet rows;
  ExecResult exec;
  if (Error e = Run(sql, args, &rows, &exec)) return e;
  return exec;
}

// START TRANSACTION has no form that takes a write lock at once, so the flag is ignored. An open
// transaction is refused because the server would silently commit it.
Error MySqlConn::Begin(bool) {
  if (in_tx_) return Error::Plain("mysql: a transaction is already open on this connection");
  if (Error e = Control("START TRANSACTION")) return e;
  in_tx_ = true;
  tx_lost_ = false;
  return {};
}

Error MySqlConn::Commit() {
  // The server would accept a COMMIT with no transaction open, and the lost work would look saved.
  if (tx_lost_) {
    Error e = Lost();
    IgnoreError(Rollback(), "the lost transaction is what the caller must see");
    return e;
  }
  // On failure in_tx_ stays set, so Rollback still acts and Healthy stays false until it succeeds.
  if (Error e = Control("COMMIT")) return e;
  in_tx_ = false;
  return {};
}

Error MySqlConn::Rollback() {
  // Either sign is enough: in_tx_ stays true after the server ended the transaction, where a
  // ROLLBACK does no harm, and the server's flag shows one opened by a statement instead of Begin.
  const bool open = in_tx_ || (my_->server_status & SERVER_STATUS_IN_TRANS) != 0;
  tx_lost_ = false;
  if (!open) return {};
  Error e = Control("ROLLBACK");
  if (!e) in_tx_ = false;
  return e;
}

Error MySqlConn::Savepoint(std::string_view name) {
  // A savepoint name cannot be a bound value and goes into the text itself, so it is checked
  // first.
  if (!ValidSavepointName(name)) return Error::Plain("mysql: invalid savepoint name");
  if (tx_lost_) return Lost();
  return Control("SAVEPOINT " + std::string(name));
}

Error MySqlConn::ReleaseSavepoint(std::string_view name) {
  if (!ValidSavepointName(name)) return Error::Plain("mysql: invalid savepoint name");
  if (tx_lost_) return Lost();
  return Control("RELEASE SAVEPOINT " + std::string(name));
}

Error MySqlConn::RollbackToSavepoint(std::string_view name) {
  if (!ValidSavepointName(name)) return Error::Plain("mysql: invalid savepoint name");
  // The savepoint went with its transaction; the caller gets the conflict, not the server's
  // complaint about an unknown savepoint.
  if (tx_lost_) return Lost();
  return Control("ROLLBACK TO SAVEPOINT " + std::string(name));
}

// An open transaction also makes the connection unhealthy, so the pool drops it and the next user
// does not inherit that transaction.
bool MySqlConn::Healthy() const {
  return !broken_ && !in_tx_;
}

}  // namespace lr::db
