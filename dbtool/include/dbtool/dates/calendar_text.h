// calendar_text.h: Chinese texts for weekdays and for counts of days or
// seconds, in the active code page (Big5, or GBK with the Simplified forms
// on a GBK system).
#pragma once

#include <string>
#include <string_view>

namespace dbtool::dates {

// "日", "一" ... "六" for the engine's weekday 1 (Sunday) .. 7 (Saturday);
// two blanks for anything else.
std::string weekdayCharacter(int engineWeekday);

// days / 365 years, the rest / 30 months and what is left as days, each as
// two zero-filled digits: "01 年01 月05 日" for 400.
std::string daysAsYearsMonthsDays(long days);

// Seconds as "hh時mm分ss秒"; the hours part only from 3600 seconds, the
// minutes part only from 60 seconds ("ss秒" below a minute).
std::string secondsAsClockText(long seconds);

// 1 + the whole number of 365-day periods from `birthDay` to `today` (engine
// day numbers): a birth date exactly 365 days ago gives 2.
int ageInYears(long birthDay, long today);

}  // namespace dbtool::dates
