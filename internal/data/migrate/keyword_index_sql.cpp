// The engine's statements that make and keep the keyword rows (see keyword_index.h).
#include <string>
#include <vector>

#include "internal/data/migrate/ddl_renderer.h"
#include "internal/data/migrate/keyword_index.h"
#include "internal/model/article.h"
#include "internal/model/article_kw.h"
#include "internal/model/person.h"
#include "internal/model/person_kw.h"
#include "internal/model/picture.h"
#include "internal/model/picture_kw.h"
#include "internal/model/video.h"
#include "internal/model/video_kw.h"

namespace lr::migrate {

namespace {

using db::Dialect;

// The searched texts of the source row `row` ("NEW", "OLD" or the table itself) joined by a
// line feed: every text a LIKE "%…%" matches in one of them is matched in the join too.
std::string DocOf(Dialect d, const DdlRenderer& ddl, const KeywordDoc& doc, const char* row) {
  // MySQL reads || as a logical OR by default, so its texts are joined with CONCAT and a separator
  // argument; the other engines use the || operator. The doubled backslash leaves '\n' in the SQL,
  // which MySQL itself turns into the line feed. Two texts give CONCAT(COALESCE(NEW.`f_name`, ''),
  // '\n', COALESCE(NEW.`f_actors`, '')).
  const char* sep = d == Dialect::kMySQL      ? ", '\\n', "
                    : d == Dialect::kPostgres ? " || chr(10) || "
                                              : " || char(10) || ";
  std::string out = d == Dialect::kMySQL ? "CONCAT(" : "";
  for (size_t i = 0; i < doc.texts.size(); ++i) {
    if (i) out += sep;
    // Joining with a NULL gives NULL in these engines, so without COALESCE one empty column would
    // lose the whole row's text and break the NOT NULL of f_doc on PostgreSQL and MySQL.
    out += "COALESCE(";
    // A null row leaves the column names bare, as the fill needs, since it selects straight from
    // the source table.
    if (row) out += std::string(row) + ".";
    out += ddl.Quote(doc.texts[i]) + ", '')";
  }
  if (d == Dialect::kMySQL) out += ")";
  return out;
}

// Derives trigger, function and index names from the rows table, so t_video_kw with "_ai" gives
// t_video_kw_ai. The name comes back unquoted; callers quote it.
std::string Name(const KeywordDoc& doc, const char* suffix) {
  return std::string(doc.rows->name) + suffix;
}

// Statements for SQLite, to be run in order: old triggers, old table, new table, new triggers,
// fill. Every row is found again by its rowid, which is set to the source's f_id.
std::vector<std::string> SqliteBuild(const DdlRenderer& ddl, const KeywordDoc& doc) {
  const std::string kw = ddl.Quote(doc.rows->name);
  const std::string src = ddl.Quote(doc.source->name);
  std::vector<std::string> out;
  // The triggers hang on the source table and outlive a drop of the rows table. Left in place,
  // they would make writes to the source fail for want of their target.
  for (const std::string& t : KeywordDocTriggers(Dialect::kSqlite, doc)) {
    out.push_back("DROP TRIGGER IF EXISTS " + ddl.Quote(t));
  }
  out.push_back("DROP TABLE IF EXISTS " + kw);
  // The rowid is the source's key; the trigram index answers LIKE without case for ASCII, as
  // SQLite's own LIKE does.
  out.push_back("CREATE VIRTUAL TABLE " + kw +
                " USING fts5(f_doc, f_id UNINDEXED, f_site_id UNINDEXED, tokenize = 'trigram')");
  // The rowid is given explicitly because FTS5 can look a row up by rowid at once, while a
  // condition on the UNINDEXED f_id would scan the table.
  auto insert = [&](const char* row) {
    return "INSERT INTO " + kw + " (rowid, f_doc, f_id, f_site_id) VALUES (" + row + ".f_id, " +
           DocOf(Dialect::kSqlite, ddl, doc, row) + ", " + row + ".f_id, " + row + ".f_site_id);";
  };
  auto remove = [&](const char* row) {
    return "DELETE FROM " + kw + " WHERE rowid = " + row + ".f_id;";
  };
  // An insert first clears the key: a REPLACE removes the row it displaces without a trigger.
  out.push_back("CREATE TRIGGER " + ddl.Quote(Name(doc, "_ai")) + " AFTER INSERT ON " + src +
                " BEGIN " + remove("new") + " " + insert("new") + " END");
  // Only the columns that feed the keyword row fire the update trigger, so updates of other
  // columns cost nothing here. A column added to the row must be added to this list too.
  std::string of = "f_id, f_site_id";
  for (const std::string& t : doc.texts) of += ", " + ddl.Quote(t);
  // Both keys are cleared because an update may change f_id. Going from 5 to 9 removes row 5,
  // removes whatever stood at 9, then inserts 9. With the key unchanged, the second delete finds
  // nothing.
  out.push_back("CREATE TRIGGER " + ddl.Quote(Name(doc, "_au")) + " AFTER UPDATE OF " + of +
                " ON " + src + " BEGIN " + remove("old") + " " + remove("new") + " " +
                insert("new") + " END");
  out.push_back("CREATE TRIGGER " + ddl.Quote(Name(doc, "_ad")) + " AFTER DELETE ON " + src +
                " BEGIN " + remove("old") + " END");
  // Covers the rows the source held before the triggers existed, for which none of them fired.
  out.push_back("INSERT INTO " + kw + " (rowid, f_doc, f_id, f_site_id) SELECT f_id, " +
                DocOf(Dialect::kSqlite, ddl, doc, nullptr) + ", f_id, f_site_id FROM " + src);
  return out;
}

// Statements for PostgreSQL, where triggers call functions: one function keeps single rows, the
// other empties the table. The functions are replaced rather than dropped, so a rebuild takes over
// those of an older set.
std::vector<std::string> PgBuild(const DdlRenderer& ddl, const KeywordDoc& doc) {
  const std::string kw = ddl.Quote(doc.rows->name);
  const std::string src = ddl.Quote(doc.source->name);
  const std::string keep = ddl.Quote(Name(doc, "_keep"));
  const std::string clear = ddl.Quote(Name(doc, "_clear"));
  std::vector<std::string> out;
  // Trigger names belong to their table in PostgreSQL, so each drop has to name the source as
  // well.
  for (const std::string& t : KeywordDocTriggers(Dialect::kPostgres, doc)) {
    out.push_back("DROP TRIGGER IF EXISTS " + ddl.Quote(t) + " ON " + src);
  }
  out.push_back("DROP TABLE IF EXISTS " + kw);
  out.push_back("CREATE TABLE " + kw +
                " (f_id bigint PRIMARY KEY, f_site_id bigint NOT NULL, f_doc text NOT NULL)");
  // One function serves all three events. OLD holds no row on INSERT and NEW none on DELETE, hence
  // the TG_OP tests. An update from key 5 to 9 deletes 5 and writes 9, overwriting a row already
  // there. The $kw$ quoting lets the '' literals stand undoubled, and the NULL returned is ignored
  // after a row event.
  out.push_back("CREATE OR REPLACE FUNCTION " + keep +
                "() RETURNS trigger LANGUAGE plpgsql AS $kw$ BEGIN "
                "IF TG_OP <> 'INSERT' THEN DELETE FROM " +
                kw +
                " WHERE f_id = OLD.f_id; END IF; "
                "IF TG_OP <> 'DELETE' THEN INSERT INTO " +
                kw + " (f_id, f_site_id, f_doc) VALUES (NEW.f_id, NEW.f_site_id, " +
                DocOf(Dialect::kPostgres, ddl, doc, "NEW") +
                ") ON CONFLICT (f_id) DO UPDATE SET f_site_id = EXCLUDED.f_site_id, "
                "f_doc = EXCLUDED.f_doc; END IF; RETURN NULL; END $kw$");
  // TRUNCATE fires no row triggers, so without this the keyword rows would outlive the emptied
  // source.
  out.push_back("CREATE OR REPLACE FUNCTION " + clear +
                "() RETURNS trigger LANGUAGE plpgsql AS $kw$ BEGIN TRUNCATE " + kw +
                "; RETURN NULL; END $kw$");
  std::string of = "f_id, f_site_id";
  for (const std::string& t : doc.texts) of += ", " + ddl.Quote(t);
  out.push_back("CREATE TRIGGER " + ddl.Quote(Name(doc, "_row")) +
                " AFTER INSERT OR DELETE OR UPDATE OF " + of + " ON " + src +
                " FOR EACH ROW EXECUTE FUNCTION " + keep + "()");
  out.push_back("CREATE TRIGGER " + ddl.Quote(Name(doc, "_truncate")) + " AFTER TRUNCATE ON " +
                src + " FOR EACH STATEMENT EXECUTE FUNCTION " + clear + "()");
  out.push_back("INSERT INTO " + kw + " (f_id, f_site_id, f_doc) SELECT f_id, f_site_id, " +
                DocOf(Dialect::kPostgres, ddl, doc, nullptr) + " FROM " + src);
  return out;
}

// Statements for MySQL. DDL commits at once there, so the order counts even between statements:
// the triggers go before the table they write to, and come back only after the new table stands.
std::vector<std::string> MySqlBuild(const DdlRenderer& ddl, const KeywordDoc& doc) {
  const std::string kw = ddl.Quote(doc.rows->name);
  const std::string src = ddl.Quote(doc.source->name);
  std::vector<std::string> out;
  for (const std::string& t : KeywordDocTriggers(Dialect::kMySQL, doc)) {
    out.push_back("DROP TRIGGER IF EXISTS " + ddl.Quote(t));
  }
  out.push_back("DROP TABLE IF EXISTS " + kw);
  // The collation of the main tables, so that LIKE holds the same case rule here.
  out.push_back("CREATE TABLE " + kw +
                " (`f_id` BIGINT NOT NULL PRIMARY KEY, `f_site_id` BIGINT NOT NULL, "
                "`f_doc` LONGTEXT NOT NULL) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 "
                "COLLATE=utf8mb4_bin");
  // REPLACE removes a row with the same key before inserting, so the write succeeds whether or not
  // the key already has a keyword row.
  auto replace = [&] {
    return "REPLACE INTO " + kw + " (`f_id`, `f_site_id`, `f_doc`) VALUES (NEW.`f_id`, " +
           "NEW.`f_site_id`, " + DocOf(Dialect::kMySQL, ddl, doc, "NEW") + ")";
  };
  out.push_back("CREATE TRIGGER " + ddl.Quote(Name(doc, "_ai")) + " AFTER INSERT ON " + src +
                " FOR EACH ROW " + replace());
  // MySQL has no UPDATE OF: rows whose searched columns stay as they were are left alone.
  std::string same = "OLD.`f_id` <=> NEW.`f_id` AND OLD.`f_site_id` <=> NEW.`f_site_id`";
  // The <=> operator treats two NULLs as equal and never yields NULL. With a plain =, a text going
  // from NULL to 'Ann' would compare as NULL, NOT would keep it NULL, and the IF would skip the
  // change.
  for (const std::string& t : doc.texts) {
    same += " AND OLD." + ddl.Quote(t) + " <=> NEW." + ddl.Quote(t);
  }
  // The delete matters only when the key changes: from 5 to 9, REPLACE writes row 9 and would
  // leave row 5 behind.
  out.push_back("CREATE TRIGGER " + ddl.Quote(Name(doc, "_au")) + " AFTER UPDATE ON " + src +
                " FOR EACH ROW BEGIN IF NOT (" + same + ") THEN DELETE FROM " + kw +
                " WHERE `f_id` = OLD.`f_id`; " + replace() + "; END IF; END");
  out.push_back("CREATE TRIGGER " + ddl.Quote(Name(doc, "_ad")) + " AFTER DELETE ON " + src +
                " FOR EACH ROW DELETE FROM " + kw + " WHERE `f_id` = OLD.`f_id`");
  // Rows written while this runs are kept by the triggers already; the fill leaves them be.
  out.push_back("INSERT IGNORE INTO " + kw + " (`f_id`, `f_site_id`, `f_doc`) SELECT `f_id`, " +
                "`f_site_id`, " + DocOf(Dialect::kMySQL, ddl, doc, nullptr) + " FROM " + src);
  return out;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so the span stays valid.
// Changing a column list alters the statements built from it, not the triggers a database already
// holds; those keep the old columns until they are built again.
std::span<const KeywordDoc> KeywordDocs() {
  static const std::vector<KeywordDoc> docs = {
      {&model::Schema<model::Video>::kTable,
       &model::Schema<model::VideoKw>::kTable,
       {"f_name", "f_actors", "f_directors"}},
      {&model::Schema<model::Person>::kTable,
       &model::Schema<model::PersonKw>::kTable,
       {"f_name", "f_name_eng", "f_name_alias"}},
      {&model::Schema<model::Picture>::kTable,
       &model::Schema<model::PictureKw>::kTable,
       {"f_name"}},
      {&model::Schema<model::Article>::kTable,
       &model::Schema<model::ArticleKw>::kTable,
       {"f_name"}},
  };
  return docs;
}

// PostgreSQL covers insert, update and delete with one row trigger and adds one for TRUNCATE; the
// others have one trigger per event. The builders drop old triggers by this list, so its suffixes
// must match those they create.
std::vector<std::string> KeywordDocTriggers(db::Dialect dialect, const KeywordDoc& doc) {
  if (dialect == Dialect::kPostgres) return {Name(doc, "_row"), Name(doc, "_truncate")};
  return {Name(doc, "_ai"), Name(doc, "_au"), Name(doc, "_ad")};
}

std::vector<std::string> KeywordDocBuild(db::Dialect dialect, const KeywordDoc& doc) {
  const DdlRenderer ddl(dialect);
  if (dialect == Dialect::kSqlite) return SqliteBuild(ddl, doc);
  if (dialect == Dialect::kPostgres) return PgBuild(ddl, doc);
  return MySqlBuild(ddl, doc);
}

// The index belongs to the rows table and goes when KeywordDocBuild's statements drop that table,
// so it has to be made after them.
std::string KeywordDocTrigramIndex(const KeywordDoc& doc) {
  const DdlRenderer ddl(Dialect::kPostgres);
  return "CREATE INDEX IF NOT EXISTS " + ddl.Quote(Name(doc, "_trgm")) + " ON " +
         ddl.Quote(doc.rows->name) + " USING gin (f_doc gin_trgm_ops)";
}

}  // namespace lr::migrate
