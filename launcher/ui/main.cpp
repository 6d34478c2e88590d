// main.cpp: the launcher program qmtA. It takes no arguments: the data
// directory is the directory it was started in, its own files (kav.ini,
// pkzip, QMT_EXT) lie in its program directory.
// Start-up order: the library's settings (prc_init1), the program directory,
// the configured secrets, then the main window, run modally; closing it ends
// the program.
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <string>

#include "dbtool/legacy_settings.h"
#include "dbtool/lock_waiter.h"
#include "dbtool/message_box.h"
#include "dbtool/text/directory.h"
#include "launcher/core/launcher_config.h"
#include "launcher/ui/cmor_vat_dlg.h"
#include "launcher/ui/launcher_fonts.h"
#include "launcher/ui/lock_wait_window.h"
#include "launcher/ui/process_starter.h"
#include "engine/code_page.h"
#include "qtcommon/platform_texts.h"
#include "qtcommon/qt_prompts.h"

namespace {

// The program's own directory, as the current directory names it after
// changing into it (links resolved); the data directory is entered again
// when the main window opens.
std::string enterProgramDirectory() {
  const QByteArray applicationDirectory = QFile::encodeName(QCoreApplication::applicationDirPath());
  if (dbtool::text::changeDirectory(applicationDirectory.toStdString()).ok()) {
    char cwd[sizeof main_path];
    if (::getcwd(cwd, sizeof cwd) != nullptr) return cwd;
  }
  return applicationDirectory.toStdString();
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("鼎岳"));
  launcher::ui::installFontSubstitutes();
  // Qt's own buttons and dialogs speak the office's language.
  (void)qtcommon::installPlatformTexts(application, engine::processCodePage());

  qtcommon::QtPrompts messageBox(QStringLiteral("鼎岳"), engine::processCodePage());
  dbtool::setMessageBox(&messageBox);
  launcher::ui::LockWaitWindow lockWait;
  dbtool::setLockWaitPrompt(&lockWait);

  prc_init1(".\\MOR_VAT", 96);
  const std::string programDirectory = enterProgramDirectory();
  const launcher::LauncherConfig config;
  // A configured secret too long for its setting is refused and the built-in
  // value stays: the launcher still runs, the hand-over simply uses it.
  (void)config.applySecrets();

  launcher::ui::DetachedProcessStarter starter;
  {
    launcher::ui::CMOR_VATDlg window(programDirectory, config, starter);
    // "脫離" and the close box both end the program normally.
    (void)window.exec();
  }
  dbtool::setLockWaitPrompt(nullptr);
  dbtool::setMessageBox(nullptr);
  return 0;
}
