// cdate.cpp: the date holder Cdate (see dbtool/legacy_dates.h).
// Invariants: the Date4 base always holds exactly 8 characters (CCYYMMDD or
// blanks); m_work holds the result of the last conversion and m_display the
// result of the last format call, each at most 9 characters.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "dbtool/code_page.h"
#include "dbtool/dates/calendar_text.h"
#include "dbtool/dates/date_picture.h"
#include "dbtool/dates/roc_calendar.h"
#include "dbtool/legacy_dates.h"
#include "dbtool/legacy_report.h"
#include "text/result_buffer.h"

namespace {

namespace dates = dbtool::dates;

// Source name and line the fault report shows; users quote them.
constexpr const char* kSource = "..\\P0cdate";
// Reported by cAssign when its input is m_work itself; cFormat(picture) reports its own __LINE__
// and this file's name instead.
constexpr unsigned kOwnWorkTextLine = 276;
// Pictures longer than this are cut to this length, laid out anyway and then reported as a fault.
constexpr std::size_t kPictureLimit = 8;

dates::TwoDigitEra activeEra() { return dates::twoDigitEraFor(dbtool::activeCodePage()); }

std::string_view view(const char* text) { return text == nullptr ? std::string_view() : std::string_view(text); }

}  // namespace

Cdate::Cdate() : m_beforeEra(0), m_century(0), m_after1999(0), m_work{}, m_display{}, m_weekday{} {}

// Date4 pads a shorter text with blanks; the conversions give 8 characters.
void Cdate::store(const std::string& ccyymmdd) {
  Str4::assign(ccyymmdd.data(), static_cast<unsigned>(std::min<std::size_t>(ccyymmdd.size(), 8)));
}

// Writes the text into m_work first and then copies m_work into m_display, so both hold the last
// result and the caller gets m_display; the copy takes sizeof m_display bytes whatever the text's
// length.
char* Cdate::display(const std::string& text) {
  dbtool::text::detail::storeResult(m_work, sizeof m_work, text, {});
  std::memcpy(m_display, m_work, sizeof m_display);
  return m_display;
}

// Relies on the base holding exactly 8 characters; no terminator is needed.
std::string_view Cdate::stored() const { return std::string_view(ptr(), 8); }

char* Cdate::cFormat() {
  const dates::TwoDigitDate shown = dates::twoDigitFromStored(stored(), activeEra());
  // The flags change only for a non-blank result, so a blank date or a day "00" leaves the flags
  // of the previous call in place.
  if (shown.text[0] != ' ') {
    m_beforeEra = shown.flags.beforeEra ? 1 : 0;
    m_century = shown.flags.century ? 1 : 0;
    m_after1999 = shown.flags.after1999 ? 1 : 0;
  }
  return display(shown.text);
}

char* Cdate::cFormat3() {
  const std::string shown = dates::threeDigitFromStored(stored());
  return display(shown);
}

char* Cdate::cFormat(const char* picture) {
  std::string_view layout = view(picture);
  const bool tooLong = layout.size() > kPictureLimit;
  if (tooLong) layout = layout.substr(0, kPictureLimit);
  const std::string shown = dates::layoutRocByPicture(stored(), layout, activeEra());
  display(shown);
  // Reported only after display has stored the truncated layout.
  if (tooLong) dbtool::internalFault("strlen(pic) > 8", "cdate.cpp", __LINE__);
  return m_display;
}

void Cdate::cAssign(const char* yymmdd, int centuryFlag, int beforeEraFlag) {
  // No return follows, so the conversion still runs after the report.
  if (yymmdd == m_work) dbtool::internalFault("dat_c==tmp1", kSource, kOwnWorkTextLine);
  const std::string converted =
      dates::storedFromTwoDigit(view(yymmdd), activeEra(), centuryFlag != 0, beforeEraFlag != 0);
  dbtool::text::detail::storeResult(m_work, sizeof m_work, converted, {});
  store(converted);
}

// Unlike cAssign, this leaves m_work untouched.
void Cdate::cAssignPic3(const char* yyymmdd) {
  store(dates::storedFromThreeDigit(view(yyymmdd)));
}

void Cdate::eAssign(const char* text, const char* picture, int& centuryMode) {
  bool mode = centuryMode != 0;
  const std::string converted = dates::storedFromPicture(view(text), view(picture), mode);
  // The caller's flag is only ever raised: "2005/01/02" read as "CCYY/MM/DD" with centuryMode 0
  // sets it to 1, and a nonzero value stays as given.
  if (mode && centuryMode == 0) centuryMode = 1;
  store(converted);
}

void Cdate::eAssignPic(const char* ccyySlashMmSlashDd) {
  int centuryMode = 0;
  eAssign(ccyySlashMmSlashDd, "CCYY/MM/DD", centuryMode);
}

char* Cdate::getWek() {
  const std::string name = dates::weekdayCharacter(dow());
  dbtool::text::detail::storeResult(m_weekday, sizeof m_weekday, name, {});
  return m_weekday;
}
