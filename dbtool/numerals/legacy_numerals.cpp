// legacy_numerals.cpp: the exported numeral functions (see
// dbtool/legacy_numerals.h).
#include "dbtool/legacy_numerals.h"

#include <cstring>
#include <string>
#include <string_view>

#include "dbtool/numerals/chinese_numerals.h"
#include "dbtool/numerals/identity_checks.h"
#include "dbtool/numerals/rounding.h"
#include "text/result_buffer.h"

namespace {

namespace numerals = dbtool::numerals;
using dbtool::text::detail::storeResult;

// Size handed to storeResult for the caller's to_word buffer.
constexpr std::size_t kAmountWordsCapacity = 128;
// Seven bytes: the six blanks of chi_year plus the terminating null.
constexpr std::size_t kYearWordsCapacity = 7;

// A null pointer becomes an empty view, so every check below gives its failure code for it.
std::string_view view(const char* text) { return text == nullptr ? std::string_view() : std::string_view(text); }

}  // namespace

// Returns the same static buffer on every call, so each call overwrites the word from the one
// before.
char* tur_word(int digit) {
  static char word[8];
  return storeResult(word, sizeof word, numerals::capitalDigit(digit), {});
}

void to_word(char* destination, double amount) {
  storeResult(destination, kAmountWordsCapacity, numerals::capitalAmount(amount), {});
}

// The destination is blanked first, so any year outside 85 to 99 leaves six blanks there.
void chi_year(char* destination, double year) {
  std::memcpy(destination, "      ", kYearWordsCapacity);
  const std::string words = numerals::yearInWords(year);
  if (!words.empty()) storeResult(destination, kYearWordsCapacity, words, {});
}

// The middle argument is ignored; see roundHalfUpTowardZero for how halves round.
double round(double value, int /*unused*/, int places) { return numerals::roundHalfUpTowardZero(value, places); }

// The codes differ between the checks: chk_id and chk_tim give 0 for valid and 1 for invalid, and
// chk_pno gives 1 and -1.
int chk_id(const char* text) { return numerals::isValidIdentityNumber(view(text)) ? 0 : 1; }

int chk_pno(const char* text) { return numerals::isValidBusinessNumber(view(text)) ? 1 : -1; }

int chk_tim(const char* text) { return numerals::isValidTimeOfDay(view(text)) ? 0 : 1; }

GetDecLen00::GetDecLen00() : m_value(0), m_decimals(0), m_integerDigits(0) {}

void GetDecLen00::assignVal(double value) { m_value = value; }

// Works on the value from the last assignVal, and the counts stay as they were until process runs
// again.
void GetDecLen00::process() {
  const numerals::DigitCounts counts = numerals::countDigits(m_value);
  m_decimals = counts.decimals;
  m_integerDigits = counts.integerDigits;
}
