// startup_settings.cpp: see dbtool/startup_settings.h.
#include "dbtool/startup_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "dbtool/legacy_settings.h"
#include "engine/date.h"
#include "tables/call_site.h"

namespace dbtool {

// Turns __DATE__ text ("Mmm dd yyyy") into CCYYMMDD: the month comes from its three-letter name,
// so Mar gives 03, and a blank tens digit of the day becomes '0', so " 5" gives 05. Wrong length,
// misplaced blanks, an unknown month or an invalid result give an empty string.
std::string compilerDateToCcyymmdd(std::string_view text) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (text.size() != 11 || text[3] != ' ' || text[6] != ' ') return std::string();
  int month = 0;
  for (int i = 0; i < 12; ++i)
    if (text.substr(0, 3) == kMonths[i]) month = i + 1;
  if (month == 0) return std::string();
  const char d1 = text[4] == ' ' ? '0' : text[4];
  const char d2 = text[5];
  std::string date(text.substr(7, 4));
  date += static_cast<char>('0' + month / 10);
  date += static_cast<char>('0' + month % 10);
  date += d1;
  date += d2;
  return engine::date::isValid(date) ? date : std::string();
}

// __DATE__ is fixed when this file is compiled, so this is the build's date and not the run's.
std::string buildDate() { return compilerDateToCcyymmdd(__DATE__); }

std::string todayDate() { return engine::date::today(); }

bool isReadWriteDirectory(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // Permission bits say nothing for an administrator or on a read-only
  // mount: only making a file shows that the directory takes one.
  std::string probe = path;
  if (probe.back() != '/') probe += '/';
  // The process id keeps two programs probing one directory apart, and O_EXCL makes an existing
  // file of that name a failure rather than something to overwrite.
  probe += ".dbtool-probe-" + std::to_string(::getpid());
  const int fd = ::open(probe.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  // One byte is written, the file rewound and the byte read back; the probe is closed and unlinked
  // whatever the outcome.
  const bool readable = ::write(fd, "x", 1) == 1 && ::lseek(fd, 0, SEEK_SET) == 0;
  char c = 0;
  const bool readBack = readable && ::read(fd, &c, 1) == 1 && c == 'x';
  ::close(fd);
  ::unlink(probe.c_str());
  return readBack;
}

// Both lengths are checked before either buffer is written, so one value that is too long changes
// nothing. Each must leave room for the terminator, and an empty value keeps its buffer as it was.
bool applyConfiguredSecrets(std::string_view clientPassword, std::string_view handOverToken) {
  if (clientPassword.size() >= sizeof c4client_pwd || handOverToken.size() >= sizeof acnvm_ihaq) return false;
  if (!clientPassword.empty()) copyBounded(c4client_pwd, sizeof c4client_pwd, clientPassword);
  if (!handOverToken.empty()) copyBounded(acnvm_ihaq, sizeof acnvm_ihaq, handOverToken);
  return true;
}

}  // namespace dbtool
