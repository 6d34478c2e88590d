// cap_scr_file.cpp: see cap_scr_file.h.
#include "launcher/transfer/cap_scr_file.h"

#include <openssl/rand.h>

#include <fstream>

#include "launcher/transfer/safe_names.h"

namespace launcher {

namespace {

// Filler characters. sizeof minus one leaves out the terminating NUL, and upper-case U is not
// among them.
constexpr char kFillerAlphabet[] = "ABCDEFGHJKLMNPQRSTVWXYZ0123456789abcdefghijkmnpqrstuvwxyz";

std::string trimmedBlanks(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return text.substr(b, e - b);
}

}  // namespace

// Only the six positions kPasswordOrder[0..5] are read and the 24 filler positions are ignored.
// Example: "ab" was stored as plain "abUUUU" plus filler, so this yields "ab    ", and trimming
// leaves "ab".
bool CapScrFile::unscramble(const std::string& stored, std::string* password) {
  if (stored.size() != kLineChars) return false;
  std::string plain;
  for (std::size_t i = 0; i < kPasswordChars; ++i) {
    const char c = stored[static_cast<std::size_t>(kPasswordOrder[i])];
    plain += c == 'U' ? ' ' : c;
  }
  *password = trimmedBlanks(plain);
  return true;
}

// Blanks become U, and the password is cut or padded with U to six characters. The filler is cut
// to 24 characters and padded with A when it is short, so the plain line is always 30 characters
// before kPasswordOrder spreads it.
std::string CapScrFile::scramble(const std::string& password, const std::string& filler) {
  std::string plain = password;
  for (char& c : plain)
    if (c == ' ') c = 'U';
  plain.resize(kPasswordChars, 'U');
  plain += filler.substr(0, kLineChars - kPasswordChars);
  plain.resize(kLineChars, 'A');
  std::string stored(kLineChars, ' ');
  for (std::size_t i = 0; i < kLineChars; ++i) stored[static_cast<std::size_t>(kPasswordOrder[i])] = plain[i];
  return stored;
}

// Rules are tested in order and the first one that fails is returned. U is refused because
// unscramble reads every U back as a blank.
std::string CapScrFile::passwordProblem(const std::string& password) {
  if (password.empty() || password.size() > kPasswordChars) return "the password must have 1 to 6 characters";
  if (password.front() == ' ' || password.back() == ' ') return "the password cannot begin or end with a blank";
  for (char c : password) {
    if (c == 'U') return "the password cannot hold the letter U (it stands for a blank)";
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
      return "the password must be printable ASCII";
  }
  return {};
}

bool CapScrFile::read(const std::string& path, CapScrSettings* settings) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string lines[4];
  for (std::string& line : lines) {
    // One line, at most kLineChars of it kept: the rest is read and dropped.
    std::string raw;
    char c;
    while (in.get(c) && c != '\n') {
      // Up to 31 characters are kept, so a full 30-character line followed by a carriage return
      // still ends in that CR and loses it below.
      if (raw.size() < kLineChars + 1) raw += c;
    }
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    line = raw.substr(0, kLineChars);
  }
  // A file with fewer than four lines leaves the missing lines empty and still returns true; an
  // empty line four keeps the caller's password.
  settings->host = lines[0];
  settings->folder = lines[1];
  settings->user = lines[2];
  (void)unscramble(lines[3], &settings->password);
  return true;
}

// Every check runs before the file is opened, so a refusal leaves any existing file as it was.
// Each filler character comes from one RAND_bytes byte taken modulo the alphabet's length.
bool CapScrFile::write(const std::string& path, const CapScrSettings& settings, std::string* problem) {
  for (const std::string* text : {&settings.host, &settings.folder, &settings.user}) {
    if (text->size() > kLineChars || !isSingleLine(*text)) {
      *problem = "host, folder and user must be single lines of at most 30 characters";
      return false;
    }
  }
  if (!settings.folder.empty() && !isSafeRelativeFolder(settings.folder)) {
    *problem = "the folder must be a relative folder name (no \"..\", no leading \"/\", no drive)";
    return false;
  }
  *problem = passwordProblem(settings.password);
  if (!problem->empty()) return false;
  unsigned char random[kLineChars];
  if (RAND_bytes(random, sizeof random) != 1) {
    *problem = "no random numbers for the filler";
    return false;
  }
  std::string filler;
  for (unsigned char r : random) filler += kFillerAlphabet[r % (sizeof kFillerAlphabet - 1)];
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << settings.host << "\r\n"
      << settings.folder << "\r\n"
      << settings.user << "\r\n"
      << scramble(settings.password, filler) << "\r\n";
  out.close();
  // Checked after close, so a failed open or a failed flush at close is reported as well; each of
  // the four lines ends in CR LF.
  if (!out) {
    *problem = "the file could not be written";
    return false;
  }
  return true;
}

}  // namespace launcher
