// screen_capture_upload.cpp: see screen_capture_upload.h.
#include "launcher/transfer/screen_capture_upload.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSettings>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "launcher/core/data_files.h"
#include "launcher/transfer/cap_scr_file.h"
#include "launcher/transfer/ftp_socket_client.h"
#include "launcher/transfer/safe_names.h"

namespace launcher {

namespace {

// At most this many bytes of vatno.txt are read.
constexpr std::size_t kSiteNumberBytes = 80;
constexpr int kDefaultFtpPort = 21;

// The counter store is keyed by the server folder, so each folder keeps its own picture sequence.
// Outside Windows, an empty folder falls back to "capSCR" as the organization name.
std::unique_ptr<QSettings> sequenceStore(const std::string& folder) {
  const QString word = QString::fromStdString(folder);
#ifdef _WIN32
  return std::make_unique<QSettings>(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\") + word +
                                         QStringLiteral("\\capSCR"),
                                     QSettings::NativeFormat);
#else
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                     word.isEmpty() ? QStringLiteral("capSCR") : word, QStringLiteral("capSCR"));
#endif
}

// Strips only spaces and tabs: " \tab \t" becomes "ab", and an all-blank text becomes empty.
std::string trimmed(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return text.substr(b, e - b);
}

// snprintf truncates the message to 159 characters. The error number is printed as unsigned.
void cannotOpen(prompts::UserPrompts& prompts, const char* name, int cause) {
  char text[160];
  std::snprintf(text, sizeof text, "Can't open file %s, error = %u\n", name, static_cast<unsigned>(cause));
  prompts.show(prompts::BoxKind::Exclamation, text);
}

// "host" or "host:port".
void splitHost(const std::string& text, std::string* host, int* port) {
  *host = text;
  *port = kDefaultFtpPort;
  // A port is taken only when the text has exactly one colon followed by nothing but digits, with
  // a value in 1..65535. "host:2121" gives host "host" and port 2121. "host:", "a:b:21", "host:0"
  // and "host:99999" keep the whole text as host, with port 21.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon + 1 >= text.size() || text.find(':') != colon) return;
  for (std::size_t i = colon + 1; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return;
  const int value = std::atoi(text.c_str() + colon + 1);
  if (value <= 0 || value > 65535) return;
  *host = text.substr(0, colon);
  *port = value;
}

}  // namespace

// host and prompts are held by reference and must outlive the object. progressOwner may be null.
ScreenCaptureUpload::ScreenCaptureUpload(std::string dataDirectory, std::string siteNumber, CaptureHost& host,
                                         prompts::UserPrompts& prompts, ProgressFactory* progressOwner)
    : m_dataDirectory(std::move(dataDirectory)),
      m_siteNumber(std::move(siteNumber)),
      m_host(host),
      m_prompts(prompts),
      m_progressOwner(progressOwner) {}

// Example: "  12 \r\nrest" becomes "12". "1.5" and an empty text both become "00".
std::string ScreenCaptureUpload::cleanSiteNumber(std::string raw) {
  // The number is the file's first line; line ends and blanks around it are
  // not part of it.
  const std::size_t end = raw.find_first_of("\r\n");
  if (end != std::string::npos) raw.resize(end);
  raw = trimmed(raw);
  // '*' and '.' are refused here on top of isPlainFileName's own rules.
  if (raw.find_first_of("*./\\:") != std::string::npos || !isPlainFileName(raw)) return "00";
  return raw;
}

std::string ScreenCaptureUpload::pictureNameFor(const std::string& siteNumber, int pictureNumber) {
  // Example: site "12" and picture 7 give "VAT12-07.jpg". Site "1234" and picture 42 give
  // "1234-42.jpg".
  std::string name = siteNumber.size() <= 2 ? "VAT" : "";
  name += siteNumber + "-";
  if (pictureNumber < 10) name += "0";
  return name + std::to_string(pictureNumber) + ".jpg";
}

int ScreenCaptureUpload::storedPictureNumber(const std::string& folder) {
  bool ok = false;
  const int number = sequenceStore(folder)->value(QStringLiteral("SEQ_N"), 1).toInt(&ok);
  // Non-numeric values and values outside 1..99 read as 1.
  return !ok || number < 1 || number >= 100 ? 1 : number;
}

// After picture 99 this stores 100, which storedPictureNumber reads back as 1, so the sequence
// wraps.
void ScreenCaptureUpload::storePictureNumber(const std::string& folder, int number) {
  auto store = sequenceStore(folder);
  store->setValue(QStringLiteral("SEQ_N"), number);
  // A store that cannot be written keeps the old number; the next picture
  // then reuses it, which is harmless.
  store->sync();
}

CaptureOutcome ScreenCaptureUpload::run() {
  (void)files::changeDirectory(m_dataDirectory);
  std::string siteNumber = m_siteNumber;
  // When vatno.txt exists its first bytes replace the constructor's site number. A failed or empty
  // read leaves an empty text, which cleanSiteNumber turns into "00".
  if (files::exists(m_dataDirectory, "vatno.txt")) {
    const int fd = ::open(files::resolve(m_dataDirectory, "vatno.txt").c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0) {
      cannotOpen(m_prompts, "vatno.txt", errno);
      return CaptureOutcome::FileUnreadable;
    }
    char buffer[kSiteNumberBytes];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    siteNumber.assign(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
  }
  siteNumber = cleanSiteNumber(siteNumber);

  CapScrSettings server;
  // Without capSCR.txt the CapScrSettings defaults are used. An existing file that cannot be read
  // stops the run before any picture is taken.
  if (files::exists(m_dataDirectory, "capSCR.txt") &&
      !CapScrFile::read(files::resolve(m_dataDirectory, "capSCR.txt"), &server)) {
    cannotOpen(m_prompts, "capSCR.txt", errno);
    return CaptureOutcome::FileUnreadable;
  }

  // The main window is hidden so it is not in the picture. The pause gives the screen time to
  // redraw before capture, and again after the window returns.
  m_host.hideMainWindow();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::string folder = trimmed(server.folder);
  const int pictureNumber = storedPictureNumber(folder);
  m_pictureName = pictureNameFor(siteNumber, pictureNumber);
  // The counter advances before capture, so a failed capture or upload still uses up its number.
  storePictureNumber(folder, pictureNumber + 1);
  // The picture is written to the current directory, which run() set to the data directory at the
  // start. The removal below uses the full data-directory path.
  const bool captured = m_host.captureScreen(m_pictureName);
  m_host.showMainWindow();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  bool sent = false;
  std::string host;
  int port = kDefaultFtpPort;
  splitHost(trimmed(server.host), &host, &port);
  CFtpSocketClient client;
  client.SetProgressOwner(m_progressOwner);
  // An empty folder is allowed and yields "CWD ./". A folder that fails the check stops the upload
  // before logging on, and only the folder is shown, never the user or password.
  if (!folder.empty() && !isSafeRelativeFolder(folder)) {
    m_prompts.show(prompts::BoxKind::Exclamation, "capSCR.txt: " + folder);
  } else if (client.Logon(host, port, trimmed(server.user), trimmed(server.password), "", "", "", "", 0, 0) != 1) {
    m_prompts.show(prompts::BoxKind::Exclamation, client.replyText());
  } else {
    // The "./" prefix keeps the change relative to the directory the login starts in.
    if (client.Command("CWD ./" + folder) != 1) {
      m_prompts.show(prompts::BoxKind::Exclamation, client.replyText());
    } else if (!captured) {
      m_prompts.show(prompts::BoxKind::Exclamation, "Unable to open file on local machine");
    } else {
      // The same name is used for the local file and the server file.
      sent = client.TransferFile(m_pictureName, m_pictureName, true, false) == 1;
      if (!sent) m_prompts.show(prompts::BoxKind::Exclamation, client.replyText());
    }
    // Each path that logged on also logs off.
    client.Logoff();
  }
  (void)std::remove(files::join(m_dataDirectory, m_pictureName).c_str());
  return sent ? CaptureOutcome::Sent : CaptureOutcome::NotSent;
}

}  // namespace launcher
