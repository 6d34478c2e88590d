// cmor_vat_dlg.cpp: see cmor_vat_dlg.h. The window's parts are made in the
// order the launcher has always used: version texts, caption (the customer
// name), fonts, then the data directory, the table register and kav.ini.
#include "launcher/ui/cmor_vat_dlg.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "dbtool/code_page.h"
#include "dbtool/legacy_settings.h"
#include "dbtool/message_box.h"
#include "dbtool/text/directory.h"
#include "launcher/core/backup.h"
#include "launcher/core/launcher_config.h"
#include "launcher/core/settings_record.h"
#include "launcher/core/version_block.h"
#include "launcher/ui/cabout_dlg.h"
#include "launcher/ui/fil_pack_dlg.h"
#include "launcher/ui/launcher_pictures.h"
#include "launcher/ui/process_starter.h"
#include "launcher/ui/qt_transfer_windows.h"
#include "launcher/ui/support_dlg.h"
#include "launcher/transfer/screen_capture_upload.h"
#include "launcher/transfer/support_work.h"
#include "launcher/transfer/transfer_settings.h"
#include "launcher/ui/unexpected_failure.h"
#include "ui_cmor_vat_dlg.h"

namespace launcher::ui {

namespace {

#ifdef _WIN32
constexpr const char* kExecutableSuffix = ".exe";
#else
constexpr const char* kExecutableSuffix = "";
#endif

// The product name's place: twelve average character widths in, one line
// down, on the large font.
constexpr int kNameIndentChars = 12;

QString fromCodePage(const char* text) { return QString::fromStdString(dbtool::toUtf8(text)); }

// Back to the data directory; a failure leaves the current directory as it
// was and the command's own file tests then report what is missing.
void enterDataDirectory() { (void)dbtool::text::changeDirectory(default_dir); }

}  // namespace

QString CMOR_VATDlg::backOfficeProgram(const std::string& programDirectory) {
  return QFile::decodeName((programDirectory + "/QMT_EXT" + kExecutableSuffix).c_str());
}

std::string CMOR_VATDlg::archiverProgram(const std::string& programDirectory) {
  return programDirectory + "/pkzip" + kExecutableSuffix;
}

QString CMOR_VATDlg::productName() { return QStringLiteral("晴禾"); }

CMOR_VATDlg::CMOR_VATDlg(std::string programDirectory, const launcher::LauncherConfig& config,
                         ProcessStarter& starter, QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::CMOR_VATDlg>()),
      m_programDirectory(std::move(programDirectory)),
      m_config(config),
      m_starter(starter) {
  m_ui->setupUi(this);
  launcher::loadVersionBlock();
  setWindowTitle(QStringLiteral("鼎岳"));
  prc_init1(".\\MOR_VATDlg", 168);
  setWindowTitle(fromCodePage(cus_str).trimmed());

  auto* about = new QAction(QStringLiteral("關於 鼎岳晴禾(&A)..."), this);
  about->setObjectName(QStringLiteral("actAbout"));
  connect(about, &QAction::triggered, this, &CMOR_VATDlg::showAbout);
  addAction(about);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  setWindowIcon(launcherIcon());
  chooseFonts();

  enterDataDirectory();
  m_tables.registerTables(default_dir);
  m_networkAddress = launcher::LauncherConfig::networkAddress(m_programDirectory);

  connect(m_ui->btnQmt, &QPushButton::clicked, this, &CMOR_VATDlg::startBackOffice);
  connect(m_ui->btnNetwork, &QPushButton::clicked, this, &CMOR_VATDlg::openSupport);
  connect(m_ui->btnFilPack, &QPushButton::clicked, this, &CMOR_VATDlg::openFileMaintenance);
  connect(m_ui->btnCapture, &QPushButton::clicked, this, &CMOR_VATDlg::sendScreenPicture);
  connect(m_ui->btnBackup, &QPushButton::clicked, this, &CMOR_VATDlg::runBackup);
  connect(m_ui->btnExit, &QPushButton::clicked, this, &CMOR_VATDlg::accept);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

CMOR_VATDlg::~CMOR_VATDlg() = default;

void CMOR_VATDlg::chooseFonts() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int dpiY = screen != nullptr ? static_cast<int>(screen->logicalDotsPerInchY()) : 96;
  const int screenHeight = screen != nullptr ? screen->geometry().height() : 0;
  m_fontHeight = fontHeightPixels(dpiY, screenHeight, m_config.autoFont());
  m_fonts = launcherFonts(dbtool::isGbkSystem(), m_fontHeight);
  setFont(m_fonts.normal);
}

void CMOR_VATDlg::startBackOffice() {
  try {
    prc_init1(".\\MOR_VATDlg", 1473);
    enterDataDirectory();
    const launcher::DataVersion version = launcher::SettingsRecord(default_dir).checkDataVersion();
    if (version == launcher::DataVersion::NotWritable) {
      // File maintenance could not help: it writes the same directory.
      dbtool::messageBox().show(dbtool::BoxKind::Exclamation,
                                "資料目錄無法寫入!\n" + dbtool::toUtf8(default_dir));
      return;
    }
    if (version != launcher::DataVersion::Matches) {
      dbtool::messageBox().show(dbtool::BoxKind::Information,
                                "資料版本不一致\n請先進行【檔案維護】之【更版】作業!");
      openFileMaintenance();
      if (!launcher::SettingsRecord(default_dir).dataVersionMatches()) return;
    }
    // A program that cannot be started is not reported: the user sees that
    // no window opens.
    (void)m_starter.startDetached(backOfficeProgram(m_programDirectory),
                                  {QFile::decodeName(default_dir), QString::fromLocal8Bit(acnvm_ihaq)});
  } catch (const std::exception& failure) {
    showUnexpectedFailure(failure);
  }
}

void CMOR_VATDlg::openFileMaintenance() {
  FilPackDlg dialog(m_tables, default_dir, m_config.installation(), this);
  dialog.exec();
  enterDataDirectory();
}

void CMOR_VATDlg::runBackup() {
  try {
    enterDataDirectory();
    (void)launcher::Backup(default_dir, archiverProgram(m_programDirectory), dbtool::messageBox()).run();
  } catch (const std::exception& failure) {
    showUnexpectedFailure(failure);
  }
  enterDataDirectory();
}

void CMOR_VATDlg::openSupport() {
  enterDataDirectory();
  QtTransferWindows windows(this);
  launcher::SupportWork work({default_dir, m_programDirectory, m_networkAddress},
                             launcher::TransferSettings::from(m_config.store()), m_tables, windows, &windows,
                             dbtool::messageBox(), [this](const std::string& program) {
                               return m_starter.startDetached(QFile::decodeName(program.c_str()), {});
                             });
  SupportDlg dialog(work, this);
  const int result = dialog.exec();
  enterDataDirectory();
  // The update program replaces the launcher's files: the launcher ends.
  if (result == SupportDlg::kEndLauncher) accept();
}

void CMOR_VATDlg::sendScreenPicture() {
  try {
    enterDataDirectory();
    QtTransferWindows windows(this);
    ScreenGrab screen(this);
    // The installation's own site number stands in when vatno.txt is
    // missing; "00" is the number of an installation without one.
    launcher::ScreenCaptureUpload upload(default_dir, "00", screen, dbtool::messageBox(), &windows);
    (void)upload.run();
  } catch (const std::exception& failure) {
    showUnexpectedFailure(failure);
  }
  enterDataDirectory();
}

void CMOR_VATDlg::showAbout() {
  CAboutDlg about(fromCodePage(version_no), fromCodePage(private_no), this);
  about.exec();
}

void CMOR_VATDlg::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (m_background.size() != size()) m_background = backgroundPicture(size());
  QPainter painter(this);
  painter.drawImage(0, 0, m_background);

  // Each byte of the name in the active code page advances the pen by the
  // large font's average character width, so a double-byte character takes
  // two widths, as the name was always laid out.
  painter.setFont(m_fonts.large);
  painter.setPen(Qt::white);
  const QFontMetrics metrics(m_fonts.large);
  const int advance = metrics.averageCharWidth();
  int x = kNameIndentChars * advance;
  const int baseline = metrics.height() + metrics.ascent();
  for (const QChar character : productName()) {
    const QString piece(character);
    painter.drawText(x, baseline, piece);
    x += advance * static_cast<int>(dbtool::fromUtf8(piece.toStdString()).size());
  }
}

}  // namespace launcher::ui
