// legacy_numerals.h: the exported numeral, rounding and identity-check
// functions under their historical names. Each forwards to
// dbtool/numerals/*.h; new code calls those. Chinese characters come in the
// active code page.
#pragma once

// The capital digit (two bytes) in a static 8-byte buffer; two blanks for a
// value outside 0..9.
char* tur_word(int digit);
// `destination` holds the whole amount in capital numerals (empty for a
// negative amount). The caller provides 128 bytes, enough for every amount
// below 10^16; a longer text is cut to 127 bytes at a character boundary.
void to_word(char* destination, double amount);
// `destination` (at least 7 bytes) holds the years 85..99 in words, ended
// right after them; any other year leaves six blanks.
void chi_year(char* destination, double year);
// Rounds to `places` decimals (negative: tens, hundreds ...), halves up,
// negative values cut toward zero. The int argument is not used.
double round(double value, int unused, int places);
// 0 for a valid national identity number, 1 otherwise.
int chk_id(const char* text);
// 1 for a valid unified business number, -1 otherwise.
int chk_pno(const char* text);
// 0 for a valid time HH:MM or HH:MM:SS, 1 otherwise.
int chk_tim(const char* text);

// Counts the integer digits and significant decimals of a value.
class GetDecLen00 {
 public:
  GetDecLen00();
  void assignVal(double value);
  void process();
  // Results of the last process().
  int integerDigits() const { return m_integerDigits; }
  int decimals() const { return m_decimals; }

 private:
  double m_value;
  int m_decimals;
  int m_integerDigits;
};
