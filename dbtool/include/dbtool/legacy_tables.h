// legacy_tables.h: the table access helpers under their exported names.
// Conventions written once:
// - Every function that takes a trailing (source file, line) pair copies it
//   into cur_file / cur_line first (legacy_settings.h), so that a later fault
//   report names the caller's call.
// - Results: 0 success and -1 failure for the open, add and lock helpers;
//   seek1 gives 0 found, 2 not found (positioned after), 3 end of file, or a
//   negative engine error value.
// - Positioning helpers step over records marked deleted.
// - Lock requests are retried every 200 ms until granted, a failure other
//   than "locked by another user", Esc at the console, or the cancel button
//   of an installed dbtool::LockWaitPrompt (lock_waiter.h).
// - Internal faults (a tag number or name that does not exist, a position
//   beyond the open tables, a key step without a selected tag, an expression
//   value of 80 characters or more) are reported through u0error with code
//   -999 and the call goes on.
// The well-named code behind them: table_cursor.h, lock_waiter.h,
// record_count_repair.h.
#pragma once

#include "dbtool/legacy_types.h"
#include "dbtool/objects/code4.h"

// The expression of e0parse2 and the text of its last e0string value.
extern EXPR4St* expr;
extern char* result;

// Engine handle set-up: the engine's initialisation, then autoOpen off,
// shared access, read-only off, errOpen on, field-name errors on, the error
// log "c4err.log" in the current directory (appended to).
void d0init(Code4& code);
// d0init; the other arguments are ignored. Returns 0.
int d0initialize(Code4& code, int, int, int, int, long);

// Opens a table shared (".dbf" added when the name has no extension), after
// checkDbfHeader. On success *data is the table (on its first record) and
// *tag its default tag (none without an open index); returns 0. -1 when it
// could not be opened (outputs untouched).
int net_use1(Code4* code, DATA4St** data, TAG4St** tag, const char* name, const char* sourceFile, unsigned line);
// Opens a file exclusively; *data is the table or null. 0 or -1.
int d0use_excl(Code4* code, DATA4St** data, const char* name);
// The open table with that alias (none when not open) and its default tag.
void select1(Code4* code, DATA4St** data, TAG4St** tag, const char* alias, const char* sourceFile, unsigned line);
// The position-th open table in opening order (from 1) and its default tag.
void select1(Code4* code, DATA4St** data, TAG4St** tag, int position, const char* sourceFile, unsigned line);
// 0 selects record order (none returned); n selects the n-th tag in index
// order and returns it.
TAG4St* order1(DATA4St* data, int tagNumber);
TAG4St* order1(DATA4St* data, const char* tagName);
// 1-based position of the open table with that alias (case-insensitive), -1.
int get_are1(Code4* code, const char* alias);
// Open data files plus open index files.
int cal_open2(Code4* code);
// Record count check and repair of a table file (record_count_repair.h): 0
// consistent or repaired (or the file cannot be opened), 1 inconsistent in
// read-only mode or while another program has the table open (nothing, or
// only a raised count, written), a negative engine error value otherwise. A
// lowered count or bytes set aside are written to the engine's error log.
short checkDbfHeader(Code4& code, const char* fileName);

void top1(DATA4St* data, const char* sourceFile, unsigned line);
void bottom1(DATA4St* data, const char* sourceFile, unsigned line);
void go1(DATA4St* data, long recordNumber, const char* sourceFile, unsigned line);
void skip1(Code4* code, DATA4St* data, long count, const char* sourceFile, unsigned line);
int seek1(DATA4St* data, const char* key, const char* sourceFile, unsigned line);
// seek1; when the result is not 0 the table goes to end of file.
int rel_seek1(DATA4St* data, const char* key, const char* sourceFile, unsigned line);
// 1 moved to the next record whose key starts with the prefix; 2 none (the
// table is then at end of file).
int rel_skip2(Code4* code, DATA4St* data, const char* prefix);
void do1(const char* sourceFile, unsigned line);

// Appends a blank record under the append lock. 0 or -1.
int add_rec1(Code4* code, DATA4St* data, const char* sourceFile, unsigned line);
// Appends to target a copy of source's current record (fields by name).
void apd_rec2(Code4* code, DATA4St* target, DATA4St* source);
// Copies source's current record over target's (fields by name; the target
// is left changed for the caller to write).
void rep_rec2(Code4* code, DATA4St* target, DATA4St* source);
// The same, leaving out the target fields named in the null-terminated list.
void rep_rec2(Code4* code, DATA4St* target, DATA4St* source, const char* excluded, ...);
// Copies one field; targetField null = the same name.
void rep_fid2(DATA4St* target, DATA4St* source, const char* sourceField, const char* targetField);

int fil_lock1(Code4* code, DATA4St* data, const char* sourceFile, unsigned line);
int rec_lock1(Code4* code, DATA4St* data, long recordNumber, const char* sourceFile, unsigned line);
void unlock_all2(Code4* code);

// Replaces the global expression with `text` parsed against the table.
void e0parse2(DATA4St* data, const char* text);
// The global expression's value for the current record (also left in result).
char* e0string();
// Parses, evaluates and frees; the value in a static 80-byte buffer.
char* e0eval2(DATA4St* data, const char* text);
// A relation from master to slave joined by the master expression on the
// slave tag; *relation is its top. Returns 0.
int x0relate(DATA4St* master, const char* masterExpression, DATA4St* slave, TAG4St* slaveTag, int,
             RELATE4St** relation);
// Re-positions every slave of the relation by hand (see the comment there).
void p0relate(RELATE4St* relation);
