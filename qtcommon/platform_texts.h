// platform_texts.h: Qt's own texts (the Yes/No/OK/Cancel buttons, the print
// and file dialogs, the line edits' menus) in the office's language: Qt's
// Traditional Chinese translations, or its Simplified ones for code page
// 936, installed into the application at start, and the matching default
// locale. Without them a clerk would meet English buttons.
#pragma once

#include <QString>

class QCoreApplication;

namespace qtcommon {

// The translation file Qt ships for the code page's language ("qtbase_zh_TW"
// or "qtbase_zh_CN"), without its directory and suffix.
QString platformTranslationName(int codePage);

// Loads that translation from Qt's translation directory (or `directory`
// when given) into `application` and makes the language the default
// locale. False when the file could not be loaded (Qt's English stays).
bool installPlatformTexts(QCoreApplication& application, int codePage, const QString& directory = {});

}  // namespace qtcommon
