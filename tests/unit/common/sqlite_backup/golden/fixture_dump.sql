BEGIN TRANSACTION;
DROP INDEX IF EXISTS i_plain_name;
DROP INDEX IF EXISTS "i_we""ird";
DROP TABLE IF EXISTS t_plain;
DROP TABLE IF EXISTS t_seq;
DROP TABLE IF EXISTS "we""ird";
DROP TABLE IF EXISTS "it's";
DROP TABLE IF EXISTS t_empty;
DROP TABLE IF EXISTS "order";
CREATE TABLE t_plain (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  note TEXT,
  data BLOB,
  score REAL
);
INSERT INTO "t_plain" VALUES(1,'O''Brien',NULL,X'00FF10',1.5);
INSERT INTO "t_plain" VALUES(2,'plain','it''s ''quoted''',NULL,-3.0);
CREATE TABLE t_seq (id INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT);
INSERT INTO "t_seq" VALUES(2,'b');
INSERT INTO "t_seq" VALUES(3,'c');
DELETE FROM "sqlite_sequence";
INSERT INTO "sqlite_sequence" VALUES('t_seq',3);
CREATE TABLE "we""ird" ("co""l" TEXT, "it's" INTEGER);
INSERT INTO "we""ird" VALUES('say "hi"',7);
CREATE TABLE "it's" (v TEXT);
INSERT INTO "it's" VALUES('x');
CREATE TABLE t_empty (x INTEGER UNIQUE);
CREATE TABLE "order" (v INTEGER);
INSERT INTO "order" VALUES(1);
CREATE INDEX i_plain_name ON t_plain (name);
CREATE INDEX "i_we""ird" ON "we""ird" ("it's");
COMMIT;
