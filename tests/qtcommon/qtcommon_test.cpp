// qtcommon_test.cpp: what both windowed programs share: Qt's own buttons in
// the office's language (Traditional, or Simplified for code page 936), and
// the one hand-over token setting that the launcher hands over from and the
// back office checks against.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTranslator>
#include <cstdlib>

#include "backoffice/shell/tdmain.h"
#include "dbtool/legacy_settings.h"
#include "launcher/core/launcher_config.h"
#include "qtcommon/hand_over_setting.h"
#include "qtcommon/platform_texts.h"
#include "support/qt_application.h"
#include "support/temp_dir.h"

namespace {

QApplication& application() { return testsupport::qtApplication(); }

QString yesText() {
  QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"), QMessageBox::Yes | QMessageBox::No);
  return box.button(QMessageBox::Yes)->text() + QLatin1Char('/') + box.button(QMessageBox::No)->text();
}

TEST(PlatformTexts, QtsOwnButtonsSpeakTheOfficesLanguage) {
  QApplication& app = application();
  EXPECT_EQ(qtcommon::platformTranslationName(950), QStringLiteral("qtbase_zh_TW"));
  EXPECT_EQ(qtcommon::platformTranslationName(936), QStringLiteral("qtbase_zh_CN"));
  ASSERT_TRUE(qtcommon::installPlatformTexts(app, 950)) << "Qt's translations (qt6-translations-l10n) are missing";
  EXPECT_EQ(yesText(), QStringLiteral("是(&Y)/否(&N)"));
  for (QTranslator* t : app.findChildren<QTranslator*>()) QCoreApplication::removeTranslator(t);
  ASSERT_TRUE(qtcommon::installPlatformTexts(app, 936));
  EXPECT_TRUE(yesText().startsWith(QStringLiteral("是"))) << yesText().toStdString();
  for (QTranslator* t : app.findChildren<QTranslator*>()) QCoreApplication::removeTranslator(t);
  // A directory without the file: false, Qt's own English stays.
  testsupport::TempDir empty;
  EXPECT_FALSE(qtcommon::installPlatformTexts(app, 950, QString::fromStdString(empty.path())));
}

TEST(HandOverToken, OneSettingForTheLauncherAndTheBackOffice) {
  application();
  // A private settings store for this test only.
  testsupport::TempDir home;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(home.path()));
  EXPECT_EQ(backoffice::shell::TDMAIN::configuredHandOverToken(), QStringLiteral("9263"));  // none set: the default

  {
    QSettings launcherStore(QString::fromLatin1(qtcommon::kSettingsCompany),
                            QString::fromLatin1(qtcommon::kLauncherSettingsProgram));
    launcherStore.setValue(QString::fromLatin1(qtcommon::kHandOverTokenKey), QStringLiteral("4711"));
  }
  const launcher::LauncherConfig config;
  ASSERT_TRUE(config.applySecrets());
  EXPECT_STREQ(acnvm_ihaq, "4711");  // what the launcher passes as argument 2
  EXPECT_EQ(backoffice::shell::TDMAIN::configuredHandOverToken(), QStringLiteral("4711"));  // what the back office expects
}

}  // namespace
