// data4.h: Data4, an open table of the exported object layer (a DATA4St*,
// i.e. an engine::Table owned by its engine handle). Copies of a Data4 name
// the same table; close() closes it for all of them.
// Results: 0 success, 2 positioned after the key, 3 end of file, 4
// beginning of file, 50 locked by another user, negative engine error values.
// Record positions and counts are 1-based record numbers.
#pragma once

#include "dbtool/legacy_types.h"

class Code4;

class Data4 {
 public:
  Data4() = default;
  explicit Data4(DATA4St* table) : m_table(table) {}
  // Opens `name` (see open()).
  Data4(Code4& code, const char* name) { (void)open(code, name); }

  DATA4St* table() const { return m_table; }
  bool isValid() const { return m_table != nullptr; }

  // Opens the table with the handle's settings (".dbf" added when the name
  // has no extension). 0, or the engine's error value.
  int open(Code4& code, const char* name);
  // Creates and opens a table from a field list (and, when given, its
  // production index from a tag list).
  int create(Code4& code, const char* name, const FIELD4INFO* fields, const TAG4INFO* tags = nullptr);
  int close();

  const char* alias() const;
  void setAlias(const char* alias);

  int append();
  int appendBlank();
  // Starts a new record in the buffer (the current contents are kept so they
  // can serve as a template; blank() clears them).
  int appendStart(int useMemoEntries = 0);
  void blank();
  void deleteRec();
  void recall();
  int deleted() const;

  int go(long recordNumber);
  int top();
  int bottom();
  int skip(long count = 1);
  int goEof();
  // The first record of the order with the beginning-of-file mark set.
  int goBof();
  int eof() const;
  int bof() const;

  int seek(const char* key);
  int seek(const char* key, int length);
  int seek(double value);
  int seekNext(const char* key);
  int seekNext(const char* key, int length);

  // Selects a tag (null = record order) or a tag by name.
  void select(TAG4St* tag = nullptr);
  int select(const char* tagName);
  TAG4St* tagSelected() const;
  // The selected tag, else the first tag, else none.
  TAG4St* tagDefault() const;
  // Puts the selected order's position on the current record (the engine
  // keeps them together already): 0.
  int tagSync(TAG4St* tag = nullptr);

  int lock(long recordNumber);
  int lockAll();
  int lockAppend();
  int lockFile() { return lockAll(); }
  int unlock();

  int pack();
  int reindex();
  // Removes records first .. first+count-1. This engine removes all records
  // at once only: any other range gives the parameter error (-430).
  int zap(long first = 1, long count = 1000000000L);
  int flush();
  // Re-reads the current record from the file (pending changes dropped).
  int refresh();
  int refreshRecord() { return refresh(); }
  // Writes the current record (recordNumber other than -1 or the current
  // record's number is the parameter error).
  int write(long recordNumber = -1);

  char* record() const;
  long recCount();
  long recNo() const;
  unsigned recWidth() const;
  int numFields() const;
  // 1-based number of the field, 0 when absent.
  int fieldNumber(const char* name) const;
  FIELD4St* field(int number) const;
  FIELD4St* field(const char* name) const;

  // Position in record order as a fraction from 0 (first) to 1 (last).
  double position();
  int position(double fraction);

  // Memo blocks are reused in place by this engine: nothing to compress.
  int memoCompress() { return 0; }
  // Log files and read/write optimisation switches have no effect here.
  int log(int) { return 0; }
  int optimize(int) { return 0; }
  int optimizeWrite(int) { return 0; }

 private:
  int code(const engine::Status& st) const;
  DATA4St* m_table = nullptr;
};
