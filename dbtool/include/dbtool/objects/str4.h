// str4.h: the engine string objects of the exported object layer: a common
// base Str4 (a run of bytes with a length and a largest length) and its kinds:
// Str4ten (up to 10 characters), Str4large (up to 255), Str4char (one
// character), Str4ptr (over a caller's text, fixed length), Str4len (pointer
// and length), Str4max (pointer and largest length), Str4flex (growable) and
// Dword (full-width text).
// Invariants: no operation writes outside the object's bytes: a text longer
// than maximum() is cut to it (and the call says so with -1); a fixed-length
// kind keeps its length and is blank padded.
// Numeric assignment: a width of 0 or more first sets the length to that
// width; the number goes right-aligned into the length, zero-filled when
// asked; a number too wide for the length fills it with '*'. A Field4 of a
// non-character type takes the number directly instead.
#pragma once

#include <cstdint>
#include <string>

class Str4len;

class Str4 {
 public:
  virtual ~Str4() = default;

  virtual char* ptr() = 0;
  virtual const char* ptr() const = 0;
  virtual unsigned len() const = 0;
  // Largest length the string can take.
  virtual unsigned maximum() const { return len(); }
  // Changes the length; -1 when the string cannot take it (fixed kinds).
  virtual int setLen(unsigned length) { return length == len() ? 0 : -1; }
  // Called after the bytes were changed through the object.
  virtual void changed() {}

  // Copies `length` bytes of `text`, cut at maximum(), blank padded to the
  // length of a fixed kind. Returns 0, or -1 when the text was cut.
  virtual int assign(const char* text, unsigned length);
  int assign(const char* text);
  int assign(const Str4& other);
  void assignLong(long value, int width = -1, int zeroFill = 0);
  void assignDouble(double value, int decimals = 0, int width = -1);

  long getLong() const;
  double getDouble() const;

  // Bytes as a std::string (len() of them) and as a terminated text (a copy
  // kept by the object until its next call).
  std::string text() const;
  const char* str();
  // Byte i, 0-based; i beyond the length reads a terminating zero.
  char at(unsigned i) const { return i < len() ? ptr()[i] : '\0'; }
  // The bytes [pos, pos + length) cut to the string, over the same storage.
  Str4len substr(unsigned pos, unsigned length);
  // Position of `part` in the string, or -1.
  int find(const Str4& part) const;

  // Byte-wise comparison; a shorter string that is a prefix sorts first.
  int compare(const Str4& other) const;
  bool operator==(const Str4& other) const { return compare(other) == 0; }
  bool operator!=(const Str4& other) const { return compare(other) != 0; }
  bool operator<(const Str4& other) const { return compare(other) < 0; }
  bool operator>(const Str4& other) const { return compare(other) > 0; }

  void set(char c);
  void lower();
  void upper();
  // Drops trailing blanks where the length can shrink; otherwise nothing.
  void trim();

 protected:
  // A field of a non-character type takes numbers directly.
  virtual bool assignLongDirect(long) { return false; }
  virtual bool assignDoubleDirect(double) { return false; }

 private:
  void writeRightAligned(const std::string& digits, bool zeroFill);
  std::string m_terminated;
};

// Up to N characters held inside the object (always terminated).
template <unsigned N>
class Str4fixed : public Str4 {
 public:
  Str4fixed() = default;
  explicit Str4fixed(const char* text) { Str4::assign(text); }
  using Str4::assign;
  char* ptr() override { return m_bytes; }
  const char* ptr() const override { return m_bytes; }
  unsigned len() const override { return m_length; }
  unsigned maximum() const override { return N; }
  int setLen(unsigned length) override {
    if (length > N) return -1;
    for (unsigned i = m_length; i < length; ++i) m_bytes[i] = ' ';
    m_length = length;
    m_bytes[m_length] = '\0';
    return 0;
  }

 private:
  char m_bytes[N + 1] = {};
  unsigned m_length = 0;
};

class Str4ten : public Str4fixed<10> {
 public:
  using Str4fixed<10>::Str4fixed;
};

class Str4large : public Str4fixed<255> {
 public:
  using Str4fixed<255>::Str4fixed;
};

// Exactly one character.
class Str4char : public Str4 {
 public:
  explicit Str4char(char c = ' ') { m_bytes[0] = c; }
  using Str4::assign;
  char* ptr() override { return m_bytes; }
  const char* ptr() const override { return m_bytes; }
  unsigned len() const override { return 1; }

 private:
  char m_bytes[2] = {' ', '\0'};
};

// Over a caller's terminated text; the length is fixed at construction.
class Str4ptr : public Str4 {
 public:
  explicit Str4ptr(char* text);
  using Str4::assign;
  char* ptr() override { return m_text; }
  const char* ptr() const override { return m_text; }
  unsigned len() const override { return m_length; }

 private:
  char* m_text;
  unsigned m_length;
};

// Over `length` bytes of a caller's storage (not terminated).
class Str4len : public Str4 {
 public:
  Str4len(void* bytes, unsigned length) : m_bytes(static_cast<char*>(bytes)), m_length(length) {}
  using Str4::assign;
  char* ptr() override { return m_bytes; }
  const char* ptr() const override { return m_bytes; }
  unsigned len() const override { return m_length; }

 private:
  char* m_bytes;
  unsigned m_length;
};

// Over a caller's storage of `maximum` bytes; the length starts at 0 and moves
// up to maximum; a terminating zero follows it while there is room.
class Str4max : public Str4 {
 public:
  Str4max(void* bytes, unsigned maximum);
  using Str4::assign;
  char* ptr() override { return m_bytes; }
  const char* ptr() const override { return m_bytes; }
  unsigned len() const override { return m_length; }
  unsigned maximum() const override { return m_maximum; }
  int setLen(unsigned length) override;

 private:
  char* m_bytes;
  unsigned m_maximum;
  unsigned m_length = 0;
};

// Growable: any length.
class Str4flex : public Str4 {
 public:
  Str4flex() = default;
  explicit Str4flex(const char* text) { Str4::assign(text); }
  Str4flex(const Str4flex& other) : Str4(), m_bytes(other.m_bytes) {}
  Str4flex& operator=(const Str4flex& other) {
    m_bytes = other.m_bytes;
    return *this;
  }
  using Str4::assign;
  char* ptr() override { return m_bytes.data(); }
  const char* ptr() const override { return m_bytes.data(); }
  unsigned len() const override { return static_cast<unsigned>(m_bytes.size()); }
  unsigned maximum() const override { return 0x7FFFFFFFu; }
  int setLen(unsigned length) override {
    m_bytes.resize(length, ' ');
    return 0;
  }

 private:
  std::string m_bytes;
};

// A growable string of double-width (full-width) text: assignHalf() takes a
// text and stores the full-width form of each of its bytes, the forms
// separated by single blanks ("AB" gives "Ａ Ｂ" in the active code page).
class Dword : public Str4flex {
 public:
  Dword() = default;
  explicit Dword(const char* text) : Str4flex(text) {}
  using Str4::assign;
  // Returns 0, or -1 when `text` is null.
  int assignHalf(const char* text);
};
