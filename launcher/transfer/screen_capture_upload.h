// screen_capture_upload.h: ScreenCaptureUpload, the "5.傳回劃面" work: a
// picture of the whole screen, stored as JPEG in the data directory, sent
// with the socket FTP client (CFtpSocketClient) to the support server named
// in "capSCR.txt" (cap_scr_file.h), then deleted.
// Picture names: "VAT" (only for site numbers of at most two characters) +
// site number + "-" + two-digit picture number + ".jpg"; the picture number
// runs 1..99 and starts again at 1; the next one is kept as "SEQ_N" under
// "Software\" + folder + "\capSCR" (QSettings' native store; on Windows the
// machine's part of the registry, elsewhere the user's).
// Invariants: no picture file stays behind after a run that took one; a
// site number holding "*", "." or anything that could leave the folder
// ("/", "\\", ":") becomes "00"; the password is shown nowhere.
#pragma once

#include <string>

#include "launcher/core/progress_sink.h"
#include "prompts/user_prompts.h"

namespace launcher {

// What the windowed launcher lends the work: its main window and the screen.
class CaptureHost {
 public:
  virtual ~CaptureHost() = default;
  virtual void hideMainWindow() = 0;
  virtual void showMainWindow() = 0;
  // A picture of the whole screen stored as JPEG file `fileName` in the
  // current directory; false when none could be taken or stored.
  virtual bool captureScreen(const std::string& fileName) = 0;
};

enum class CaptureOutcome { FileUnreadable, Sent, NotSent };

class ScreenCaptureUpload {
 public:
  // `siteNumber`: the installation's site number, used when "vatno.txt" is
  // missing. `progressOwner` shows the transfer's progress (null: none).
  ScreenCaptureUpload(std::string dataDirectory, std::string siteNumber, CaptureHost& host,
                      prompts::UserPrompts& prompts, ProgressFactory* progressOwner);

  CaptureOutcome run();
  // The picture taken by the last run (deleted again by it).
  const std::string& pictureName() const { return m_pictureName; }

  static std::string cleanSiteNumber(std::string raw);
  static std::string pictureNameFor(const std::string& siteNumber, int pictureNumber);
  // The stored counter for `folder` (1 when absent or 100 or more), and
  // storing the next one.
  static int storedPictureNumber(const std::string& folder);
  static void storePictureNumber(const std::string& folder, int number);

 private:
  std::string m_dataDirectory;
  std::string m_siteNumber;
  CaptureHost& m_host;
  prompts::UserPrompts& m_prompts;
  ProgressFactory* m_progressOwner;
  std::string m_pictureName;
};

}  // namespace launcher
