// field4.h: Field4 (one field of an open table, as an engine string over the
// field's bytes in the record buffer) and Field4memo (a memo field's
// contents). The field belongs to its table: a Field4 is valid until the
// table closes. A Field4 that names no field (unknown name, closed table)
// reads as empty and ignores assignments.
// Assignments change the record buffer and mark the record changed; the
// engine writes it at the next positioning, write or flush.
#pragma once

#include <string>

#include "dbtool/legacy_types.h"
#include "dbtool/objects/str4.h"

class Data4;

class Field4 : public Str4 {
 public:
  Field4() = default;
  explicit Field4(FIELD4St* field) : m_field(field) {}
  Field4(Data4& data, const char* name) { (void)init(data, name); }
  Field4(Data4& data, int number) { (void)init(data, number); }

  // Binds the field by name (case-insensitive) or number (from 1); 0 when
  // found, the engine's field-name error value otherwise.
  int init(Data4& data, const char* name);
  int init(Data4& data, int number);
  bool isValid() const { return m_field != nullptr; }
  FIELD4St* field() const { return m_field; }

  // Str4: the field's bytes in the record buffer (its full width).
  char* ptr() override;
  const char* ptr() const override;
  unsigned len() const override;
  // Marks the record changed and clears the field's null flag.
  void changed() override;

  using Str4::assign;
  // The engine's typed, memo-aware assignment of `length` bytes. Returns -1
  // when the field is narrower than `length` (memo and "X" fields excepted;
  // the value is then cut), else 0.
  int assign(const char* text, unsigned length) override;
  int assignField(const Field4& from);
  // Currency ("Y") fields take the decimal text as a number; others as text.
  int assignCurrency(const char* text);
  // Date-time ("T") fields take "CCYYMMDD" optionally followed by
  // "hh:mm:ss"; others take the text as it is.
  int assignDateTime(const char* text);
  // Nullable fields get their null flag; others are blanked.
  void assignNull();
  // Wide text converted to the active code page.
  int assignUnicode(const wchar_t* text);

  long getLong() const;
  int getInt() const { return static_cast<int>(getLong()); }
  double getDouble() const;
  float getFloat() const { return static_cast<float>(getDouble()); }
  char type() const;
  int decimals() const;
  const char* name() const;
  // 1 when the field's null flag is set.
  int isNull() const;

 protected:
  bool assignLongDirect(long value) override;
  bool assignDoubleDirect(double value) override;
  // Marks the record changed and clears the null flag (what changed() does
  // for a plain field; a memo field's changed() also stores its contents).
  void markChanged();

 private:
  FIELD4St* m_field = nullptr;
};

// The contents of a memo field ("M", "G" or binary "B"). ptr() and len()
// give the memo text (read when asked); bytes changed through ptr() are
// stored by changed(). A sequential write collects pieces and stores them at
// writeFinish().
class Field4memo : public Field4 {
 public:
  Field4memo() = default;
  explicit Field4memo(FIELD4St* field) : Field4(field) {}
  explicit Field4memo(const Field4& field) : Field4(field.field()) {}
  Field4memo(Data4& data, const char* name) : Field4(data, name) {}
  Field4memo(Data4& data, int number) : Field4(data, number) {}

  char* ptr() override;
  const char* ptr() const override;
  unsigned len() const override;
  unsigned maximum() const override { return 0x7FFFFFFFu; }
  int setLen(unsigned length) override;
  void changed() override;
  // Drops the copy of the contents held by the object.
  void free();
  // Assigns the whole contents of a file; 0, or the engine's open error.
  int assignFile(const char* fileName);
  int writeStart(long totalLength);
  int write(const char* bytes, unsigned length);
  int writeFinish();

 private:
  void load() const;
  mutable std::string m_contents;
  mutable bool m_editing = false;
  std::string m_pieces;
  bool m_writing = false;
};
