-- Database objects the framework calls. The demo database and the tests load
-- this file; later parts of the framework append their tables here.
-- Every statement ends with ";" at the end of a line, so the file can be run
-- statement by statement without a delimiter change.

-- The report of a failed statement and the stability check around saves live
-- in the database: here they record their arguments, newest last.
CREATE TABLE IF NOT EXISTS _report_error_calls (
  id INT AUTO_INCREMENT PRIMARY KEY,
  identity_text TEXT,
  kind VARCHAR(20),
  sql_text MEDIUMTEXT,
  extra1 TEXT,
  extra2 TEXT,
  called_at TIMESTAMP(3) DEFAULT CURRENT_TIMESTAMP(3)
) CHARACTER SET utf8mb4;

CREATE TABLE IF NOT EXISTS _sys_db_logons_calls (
  id INT AUTO_INCREMENT PRIMARY KEY,
  action VARCHAR(64),
  ident TEXT,
  flag INT,
  op VARCHAR(64),
  a1 TEXT,
  a2 TEXT,
  a3 TEXT,
  a4 TEXT,
  a5 TEXT,
  a6 TEXT,
  called_at TIMESTAMP(3) DEFAULT CURRENT_TIMESTAMP(3)
) CHARACTER SET utf8mb4;

DROP PROCEDURE IF EXISTS _Report_Error;
CREATE PROCEDURE _Report_Error(IN p_identity TEXT, IN p_kind VARCHAR(20), IN p_sql MEDIUMTEXT, IN p_extra1 TEXT,
                               IN p_extra2 TEXT)
  INSERT INTO _report_error_calls (identity_text, kind, sql_text, extra1, extra2)
  VALUES (p_identity, p_kind, p_sql, p_extra1, p_extra2);

DROP PROCEDURE IF EXISTS _sys_db_logons_Tools;
CREATE PROCEDURE _sys_db_logons_Tools(IN p_action VARCHAR(64), IN p_ident TEXT, IN p_flag INT, IN p_op VARCHAR(64),
                                      IN p_a1 TEXT, IN p_a2 TEXT, IN p_a3 TEXT, IN p_a4 TEXT, IN p_a5 TEXT,
                                      IN p_a6 TEXT)
  INSERT INTO _sys_db_logons_calls (action, ident, flag, op, a1, a2, a3, a4, a5, a6)
  VALUES (p_action, p_ident, p_flag, p_op, p_a1, p_a2, p_a3, p_a4, p_a5, p_a6);

-- The files reports use, one row per bare file name: its kind and its last use
-- (empty until the second use).
CREATE TABLE IF NOT EXISTS system_files (
  GUID VARCHAR(255),
  FileName VARCHAR(255) NOT NULL PRIMARY KEY,
  Type VARCHAR(10),
  Last_Use DATETIME NULL
) CHARACTER SET utf8mb4;

-- Profiles: the stored state of a stored component per user, owner, identity
-- and kind; one row per identity and kind marked as last used.
CREATE TABLE IF NOT EXISTS profile (
  idn VARCHAR(38) NOT NULL PRIMARY KEY,
  id INT NOT NULL DEFAULT 0,
  useridn VARCHAR(38),
  OwnerGUID VARCHAR(38),
  typ INT,
  name VARCHAR(100),
  valuex LONGBLOB,
  uwagi TEXT,
  utworzona DATETIME,
  IdStored VARCHAR(50),
  lastused INT NOT NULL DEFAULT 0,
  wersja VARCHAR(10) NOT NULL DEFAULT '6.0'
) CHARACTER SET cp1250 COLLATE cp1250_polish_ci;

-- The people profiles belong to, by their user (the profile store binds a user's
-- profiles without an owner to the person).
CREATE TABLE IF NOT EXISTS osoby (
  GUID VARCHAR(38) NOT NULL PRIMARY KEY,
  idnuser VARCHAR(38) NOT NULL DEFAULT ''
) CHARACTER SET cp1250 COLLATE cp1250_polish_ci;

-- The mark of a database the program works on: the database choice offers the schemas
-- that hold this table. Nothing reads its rows, so it keeps one key column only.
CREATE TABLE IF NOT EXISTS IReg (
  id INT NOT NULL PRIMARY KEY
) CHARACTER SET cp1250 COLLATE cp1250_polish_ci;

-- The translation dictionary: the languages by their short id, and one row per
-- text of a context translated out of one language into another (a Polish
-- text into Polish is a key value).
CREATE TABLE IF NOT EXISTS languages (
  Lang_Id VARCHAR(10) NOT NULL PRIMARY KEY,
  Name VARCHAR(60)
) CHARACTER SET cp1250 COLLATE cp1250_polish_ci;

CREATE TABLE IF NOT EXISTS translations (
  GUID VARCHAR(38) NOT NULL PRIMARY KEY,
  context INT NOT NULL DEFAULT 0,
  from_lang VARCHAR(10) NOT NULL,
  to_lang VARCHAR(10) NOT NULL,
  fromstr VARCHAR(255) NOT NULL,
  tostr VARCHAR(255),
  KEY translations_lookup (to_lang, context, fromstr)
) CHARACTER SET cp1250 COLLATE cp1250_polish_ci;

-- The receipts of saves: a save writes one in its own transaction, so a save
-- whose answer to COMMIT was lost can learn from a new session whether the
-- server committed it. A receipt goes once its answer is known; receipts a
-- month old (a program that ended before it learnt) go with the next removal.
CREATE TABLE IF NOT EXISTS _apply_receipts (
  token CHAR(36) CHARACTER SET ascii NOT NULL PRIMARY KEY,
  written_at TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
  KEY _apply_receipts_age (written_at)
) ENGINE=InnoDB;
