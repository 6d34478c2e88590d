// cap_scr_file.h: "capSCR.txt", where the screen capture upload sends its
// pictures: four lines of at most 30 characters - FTP host, server folder
// (also the key word of the picture counter), FTP user, and the password
// stored scrambled as exactly 30 characters.
// The scramble: the plain line is the password padded with "U" to six
// characters (a "U" stands for a blank) followed by 24 filler characters;
// the stored line holds plain character i at position kPasswordOrder[i].
// Reading takes stored[kPasswordOrder[i]] for i = 0..29, keeps the first
// six, turns "U" into blanks and trims. The table is (7 x i + 11) mod 30,
// written out below and in docs/transfers.md; whatever writes the file
// (qmt-admin capscr-write) uses the same table. Never change it: offices
// keep their files for years.
// The first line may carry ":port" after the host (default port 21).
#pragma once

#include <array>
#include <string>

namespace launcher {

inline constexpr std::array<int, 30> kPasswordOrder = {11, 18, 25, 2, 9,  16, 23, 0,  7,  14,
                                                       21, 28, 5,  12, 19, 26, 3, 10, 17, 24,
                                                       1,  8,  15, 22, 29, 6,  13, 20, 27, 4};

struct CapScrSettings {
  std::string host;
  std::string folder;
  std::string user;
  std::string password;
};

class CapScrFile {
 public:
  static constexpr std::size_t kLineChars = 30;
  static constexpr std::size_t kPasswordChars = 6;

  // The 30-character stored form back to the password ("" when `stored` is
  // not exactly 30 characters: the caller keeps its password then).
  static bool unscramble(const std::string& stored, std::string* password);
  // The stored form of `password` with `filler` (24 characters) behind it.
  static std::string scramble(const std::string& password, const std::string& filler);
  // Why `password` cannot be stored (empty: it can): 1 to 6 characters, no
  // "U", no blank at either end, printable ASCII.
  static std::string passwordProblem(const std::string& password);

  // Reads `path`; false when it cannot be opened. Lines are cut to 30
  // characters; a line-4 other than 30 characters leaves `password` as given.
  static bool read(const std::string& path, CapScrSettings* settings);
  // Writes `path` (with random filler); false with *problem on refusal or
  // a write failure.
  static bool write(const std::string& path, const CapScrSettings& settings, std::string* problem);
};

}  // namespace launcher
