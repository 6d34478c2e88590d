// shell_fixture.h: what the back-office shell tests share: the test
// program's QApplication, the scripted prompts (tests/support) and the
// settings record of a test data directory.
#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>

#include "backoffice/data/data_fixture.h"
#include "support/qt_application.h"
#include "support/scripted_prompts.h"

namespace shelltest {

// The test program's one QApplication (offscreen unless the run names a platform).
inline QApplication& application() { return testsupport::qtApplication(); }

inline void addSettingsRecord(const datatest::DataDir& dir, const char* key, const char* company, const char* version,
                              const char* build) {
  dir.add("SYS_MAST", {{"SEQ_NO", QString::fromUtf8(key)},
                       {"CUS_STR", QString::fromUtf8(company)},
                       {"ELS_VER", QString::fromUtf8(version)},
                       {"PRI_VER", QString::fromUtf8(build)}});
}

}  // namespace shelltest
