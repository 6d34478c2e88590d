// report.cpp: msg, yn_msg and u0error (see legacy_report.h).
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "dbtool/code_page.h"
#include "dbtool/legacy_report.h"
#include "dbtool/legacy_settings.h"
#include "dbtool/message_box.h"

namespace {

// The number of u0error reports so far; a second report ends the process.
int g_faults = 0;
constexpr std::size_t kMsgBuffer = 320;
constexpr std::size_t kReportLine = 79;

// Cuts `s` to at most `limit` bytes without splitting a double-byte character.
std::string cutBytes(std::string s, std::size_t limit) {
  if (s.size() <= limit) return s;
  std::size_t i = 0;
  while (i < limit) {
    const auto c = static_cast<unsigned char>(s[i]);
    // Bytes 0x81 to 0xFE start a two-byte character: with a limit of 5, "ab" plus two such
    // characters keeps "ab" and one character (4 bytes), because the second would end at byte 6.
    std::size_t step = (c >= 0x81 && c <= 0xFE) ? 2 : 1;
    if (i + step > limit) break;
    i += step;
  }
  s.resize(i);
  return s;
}

// Reads at most `capacity` bytes, so a fixed array without a terminating zero is not read past its
// end; null gives an empty string.
std::string bounded(const char* text, std::size_t capacity) {
  return text == nullptr ? std::string() : std::string(text, strnlen(text, capacity));
}

}  // namespace

// The lines form a list ended by a null pointer; a leading '#' is dropped from each, each line
// ends with a newline, and the whole text is cut to 319 bytes. Type 1, 2 and 3 choose information,
// question and error; any other type gives an exclamation.
int msg(int type, const char* line, ...) {
  std::string text;
  va_list args;
  va_start(args, line);
  for (const char* l = line; l != nullptr; l = va_arg(args, const char*)) {
    if (*l == '#') ++l;
    text += l;
    text += '\n';
  }
  va_end(args);
  text = cutBytes(text, kMsgBuffer - 1);
  dbtool::BoxKind kind = dbtool::BoxKind::Exclamation;
  switch (type) {
    case 1: kind = dbtool::BoxKind::Information; break;
    case 2: kind = dbtool::BoxKind::Question; break;
    case 3: kind = dbtool::BoxKind::Error; break;
    default: break;
  }
  return dbtool::messageBox().show(kind, dbtool::toUtf8(text));
}

int yn_msg(const char* text) {
  return dbtool::messageBox().confirm(dbtool::toUtf8(text == nullptr ? "" : text)) ? 1 : 0;
}

int u0error(int code, const char* detail, const char* furtherDetail) {
  using dbtool::fromUtf8;
  // Once a fault has been reported, the next call shows a fatal box and exits with code 3.
  if (g_faults != 0) {
    dbtool::messageBox().fatal("請將之前錯誤訊息，告知設計人員。");
    dbtool::fatalExit(3);
  }
  ++g_faults;
  char cwd[260] = "";
  // If getcwd fails, the folder line stays empty.
  if (::getcwd(cwd, sizeof cwd) == nullptr) cwd[0] = '\0';
  const std::string lines[10] = {
      fromUtf8("程序名稱 :") + bounded(cur_file, sizeof cur_file),
      fromUtf8("來源ＩＤ :") + bounded(cur_id, sizeof cur_id),
      fromUtf8("行    號 :") + std::to_string(cur_line),
      fromUtf8("錯誤代碼 :") + std::to_string(code),
      fromUtf8("資 料 夾 :") + cwd,
      fromUtf8("除錯資訊1:") + bounded(debug_info, sizeof debug_info),
      fromUtf8("除錯資訊2:") + bounded(detail, 1024),
      std::string(10, ' ') + (detail != nullptr && furtherDetail != nullptr ? bounded(furtherDetail, 1024) : ""),
      fromUtf8("版 次 別 :") + bounded(version_no, sizeof version_no),
      fromUtf8("＜按CTRL+C可複製以上訊息＞"),
  };
  // Ten lines of up to 79 characters do not fit msg's 320 bytes: the report
  // goes to the box directly with room for all of them.
  std::string text;
  // Each line is cut to 79 bytes without splitting a double-byte character.
  for (const auto& l : lines) text += cutBytes(l, kReportLine) + "\n";
  dbtool::messageBox().show(dbtool::BoxKind::Error, dbtool::toUtf8(text));
  return 0;
}

namespace dbtool {

int faultCount() { return g_faults; }
// Lets u0error report again instead of exiting.
void resetFaultCount() { g_faults = 0; }

// Records the source (cut to 99 bytes) and the line in the exported globals, then reports code
// −999 with the condition as the detail.
void internalFault(const char* condition, const char* source, unsigned line) {
  std::snprintf(cur_file, sizeof cur_file, "%s", source);
  cur_line = line;
  u0error(-999, condition);
}

}  // namespace dbtool
