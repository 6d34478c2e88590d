// platform_texts.cpp: see platform_texts.h.
#include "qtcommon/platform_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qtcommon {

namespace {
// Every other code page counts as Traditional Chinese.
constexpr int kSimplifiedCodePage = 936;
}

QString platformTranslationName(int codePage) {
  return codePage == kSimplifiedCodePage ? QStringLiteral("qtbase_zh_CN") : QStringLiteral("qtbase_zh_TW");
}

bool installPlatformTexts(QCoreApplication& application, int codePage, const QString& directory) {
  const bool simplified = codePage == kSimplifiedCodePage;
  // The default locale is set before the load and stays set even when the translation fails to
  // load.
  QLocale::setDefault(simplified ? QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China)
                                 : QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan));
  // Parented to the application, so a translator that stays installed is freed with it.
  auto* translator = new QTranslator(&application);
  // An empty directory means Qt's own translations directory.
  const QString from = directory.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : directory;
  if (!translator->load(platformTranslationName(codePage), from)) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace qtcommon
