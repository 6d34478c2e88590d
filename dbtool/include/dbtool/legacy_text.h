// legacy_text.h: the exported text utilities under their historical names.
// Each forwards to dbtool/text/*.h; new code calls those, never these.
//
// Conventions kept for the programs that call these names:
// - Texts are NUL-terminated bytes of the active code page (Big5 or GBK).
// - Many results live in static buffers of the library and stay valid until
//   the next call that uses the same buffer:
//     string1 (304 bytes): space(n), replicate, descend, pic_num, sub_str
//     string2 (304 bytes): ltrim
//     concatenation buffer (520 bytes): add_str
//     trim buffer (grows as needed): trim
//     full-width buffer (256 bytes): to_dup, to_haf
//     padded full-width buffer (256 bytes): to_dup1, to_haf1
//     path buffer (272 bytes): get_dbfpath
// - Passing string1 (or string2) to a function that writes that buffer is
//   reported as the internal fault "str1==string1" ("str1==string2"); the call
//   then goes on with a copy of the input and gives the right result.
// - A result longer than its buffer is cut at a character boundary and
//   reported as an internal fault; nothing is written past a buffer.
// - Functions that write into a caller's buffer (space(buffer, n), trim1,
//   add_str1, u4ncpy1, p0cpy) cannot know its size: the caller provides room.
// - Single-threaded: the static buffers are shared by every caller.
#pragma once

extern char string1[304];
extern char string2[304];

// string1 holding n blanks (empty for n <= 0).
char* space(int n);
// `buffer` holding n blanks (the caller provides n + 1 bytes).
char* space(char* buffer, int n);
// string1 holding `text` n times (empty for n <= 0).
char* replicate(const char* text, int n);
// string1 holding the descending-order form of `text` (each byte c becomes
// (159 - c) mod 256).
char* descend(const char* text);
// `text` without trailing blanks, line feeds and carriage returns (trim buffer).
char* trim(const char* text);
// The same, copied into `destination`; returns `destination`.
char* trim1(char* destination, const char* text);
// Pointer into string2, which holds a copy of `text`, past its leading blanks.
char* ltrim(const char* text);
// 1 when `text` is null, empty or only blanks, else 0.
int empty(const char* text);
// Every blank of `text` becomes "0", in place.
void zro_str(char* text);
// Blanks removed and as many "0" put in front, in place (length kept).
void zro_spc(char* text);
// `text` left-justified (right-justified) in place within its length.
char* l_adjust(char* text);
char* r_adjust(char* text);
// string1 holding `length` bytes of `text` from `start` (1-based); fewer when
// the text ends first.
char* sub_str(const char* text, int start, int length);
// Fixed-width copy: `destination` holds exactly size - 1 bytes, the source cut
// or padded with blanks (the caller provides `size` bytes).
void u4ncpy1(char* destination, const char* source, int size);
// Copies `source` into `destination`, at most as many bytes as the
// destination's text holds now.
void p0cpy(char* destination, const char* source);
// The concatenation of the texts up to a null (concatenation buffer); a null
// first argument gives a single blank. More than 254 bytes is reported as the
// internal fault "strlen(str1) >= 255" after the copy; the buffer keeps at
// most 519 bytes.
char* add_str(const char* first, ...);
// `destination` holding the concatenation of the further texts up to a null
// (its old content is dropped; the texts may include the destination itself);
// a null destination gives a single blank.
char* add_str1(char* destination, ...);
// string1 holding the number text with thousands separators; `decimals` is -1
// (the point is the first ".") or the count of decimals (1 or more).
char* pic_num(const char* numberText, int decimals);
// Before `text` is cut to position - 1 bytes: keeps a double-byte character
// from being split (see dbtool::text::keepCharacterWhole).
void fixSpilChi(char* text, int position);
// Line-drawing control bytes become "+" (1-6, 14, 15, 20), "|" (19) or "-" (21).
void turTabChar(char* text);
// 0 single-byte, 1 first byte of a pair, 2 second byte of a pair, for the byte
// at `position` (0-based; the last byte beyond the end; 1 for an empty text).
int chkDBCSstr(const char* text, int position);
// 0 when all non-blank characters are complete double-byte characters.
int chkSBCS(const char* text);
// Half-width to full-width and back, in the active code page (full-width
// buffer).
char* to_dup(const char* text);
char* to_haf(const char* text);
// The same after trimming `text`, then padded with blanks or cut to the
// length of `text` (padded full-width buffer).
char* to_dup1(const char* text);
char* to_haf1(const char* text);
// Changes the current directory: 0 on success, -1 on failure (the current
// directory is then unchanged). On Windows a drive letter also changes the
// current drive; on Linux paths have no drive letter and a path starting with
// one ("D:...") fails.
int ch_dir(const char* path);
// A copy of `fileName` in the path buffer. The name is a path of the
// platform: on Windows it may start with a drive letter, on Linux it has none.
char* get_dbfpath(const char* fileName);

// Composes a fixed-width text from pieces: addStr/addSpc append to the work
// text (at most 80 bytes), setLen sets the target length (at most 80),
// process lays the work text over 80 blanks and keeps the first target-length
// bytes without splitting a double-byte character. A work text over 80 bytes
// is reported as "len1 > 80", a target length over 80 as "len > 80"; both are
// then held to 80.
class mixStr00 {
 public:
  mixStr00();
  // Appends `text` without its trailing blanks.
  void addStr(const char* text);
  // Appends `text` as it is.
  void addSpc(const char* text);
  void setLen(int length);
  void process();
  // The result of the last process().
  char* getStr();
  // Empties the work text.
  void resStr();

 private:
  void append(const char* text, bool dropTrailingBlanks);

  char m_work[81];
  int m_workLength;      // bytes held in m_work
  int m_composedLength;  // bytes appended since resStr, held or dropped
  char m_result[81];
  int m_length;
};

// Centres a text of up to 79 bytes within its own length.
class CenterStr {
 public:
  CenterStr();
  // A longer text is cut to 79 bytes and reported as an internal fault.
  void assign(const char* text);
  // Centres the held text in place and returns it.
  char* process();

 private:
  char m_text[80];
};
