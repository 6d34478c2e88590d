// picklist_fixture.h: what the pick list tests share: the test program's
// QApplication, and a data directory holding DRV_MAST and
// VND_MAST filled with codes whose order shows where a search lands.
#pragma once

#include <QApplication>

#include "backoffice/data/data_fixture.h"
#include "backoffice/data/database.h"
#include "backoffice/data/table_cursor.h"
#include "support/qt_application.h"

namespace picklisttest {

inline void ensureApplication() { testsupport::qtApplication(); }

// Drivers stored out of order; by D_NO they run 005 010 012 013 020 050 100 500.
inline const char* const kDriverCodes[] = {"100", "005", "012", "020", "013", "500", "010", "050"};

class PickListTest : public ::testing::Test {
 protected:
  PickListTest() : dir({"DRV_MAST", "VND_MAST"}), db(dir.path()), drivers(db, "DRV_MAST", "DRV_MAST") {
    ensureApplication();
    for (const char* code : kDriverCodes)
      dir.add("DRV_MAST", {{"D_NO", code}, {"D_NAME", QStringLiteral("司機") + QString::fromLatin1(code)}});
    drivers.open();
  }

  datatest::DataDir dir;
  backoffice::data::Database db;
  backoffice::data::TableCursor drivers;
};

}  // namespace picklisttest
