// main.cpp: QMT_EXT, the back-office program. Started by the launcher with
// two arguments, the data directory and the hand-over token; makes the data
// module, then the main window, and runs until the main window closes.
// A run the launcher did not start ends after the main window's refusal.
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <memory>

#include "backoffice/data/data_error.h"
#include "backoffice/data/text_codec.h"
#include "backoffice/shell/tdmain.h"
#include "backoffice/shell/tfmain.h"
#include "backoffice/sales/window/sales_windows.h"
#include "backoffice/shell/forms/master_windows.h"
#include "qtcommon/platform_texts.h"
#include "qtcommon/qt_prompts.h"

int main(int argc, char** argv) {
  using namespace backoffice::shell;
  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QString::fromLatin1(TDMAIN::kOrganisationName));
  QCoreApplication::setApplicationName(QString::fromLatin1(TDMAIN::kApplicationName));
  // Qt's own buttons and dialogs speak the office's language.
  (void)qtcommon::installPlatformTexts(app, backoffice::data::TextCodec::processCodePage());

  std::unique_ptr<TDMAIN> dataModule;
  try {
    dataModule = std::make_unique<TDMAIN>(QCoreApplication::arguments().mid(1), TDMAIN::configuredHandOverToken());
  } catch (const backoffice::data::DataError& error) {
    QMessageBox::critical(nullptr, QStringLiteral("晴禾台"), error.text());
    return 1;
  }
  qtcommon::QtPrompts boxes(QStringLiteral("晴禾台"), backoffice::data::TextCodec::processCodePage());
  prompts::install(&boxes);
  TFMAIN mainWindow(*dataModule, boxes);
  if (mainWindow.isRefused()) return 1;
  backoffice::forms::registerMasterWindows(mainWindow, dataModule->database());
  backoffice::sales::registerSalesWindows(mainWindow, *dataModule);
  // Without a window manager "maximised" means nothing: start at full size.
  if (const QScreen* screen = mainWindow.screen()) mainWindow.setGeometry(screen->availableGeometry());
  mainWindow.showMaximized();
  return app.exec();
}
