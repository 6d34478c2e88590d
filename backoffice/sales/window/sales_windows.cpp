// sales_windows.cpp: see sales_windows.h.
#include "backoffice/sales/window/sales_windows.h"

#include "backoffice/sales/window/delivery_list_window.h"
#include "backoffice/sales/window/generate_orders_window.h"
#include "backoffice/sales/window/tsal_mast.h"
#include "backoffice/sales/window/tsth_mast.h"
#include "backoffice/shell/tdmain.h"
#include "backoffice/shell/tfmain.h"

namespace backoffice::sales {

// Each call maps a window kind to a factory that the main window calls to build a new window on
// the data module's database. The factories hold dataModule by reference, so the data module must
// outlive the main window's use of them.
void registerSalesWindows(shell::TFMAIN& mainWindow, shell::TDMAIN& dataModule, prompts::UserPrompts* questions) {
  // The order window draws its order numbers through the data module's nextAutoNumber for a key
  // and a day. A null `questions` is passed on as it is.
  mainWindow.registerWorkWindow(QStringLiteral("SAL_MAST"), [&dataModule, questions] {
    return new TSAL_MAST(
        dataModule.database(),
        [&dataModule](const QString& key, const QString& day) { return dataModule.nextAutoNumber(key, day); },
        questions);
  });
  mainWindow.registerWorkWindow(QStringLiteral("STH_MAST"),
                                [&dataModule, questions] { return new TSTH_MAST(dataModule.database(), questions); });
  // The generation window and the two delivery lists take only the database.
  mainWindow.registerWorkWindow(QStringLiteral("GEN_ORDR"),
                                [&dataModule] { return new GenerateOrdersWindow(dataModule.database()); });
  mainWindow.registerWorkWindow(QStringLiteral("SAL_PRNT"),
                                [&dataModule] { return new TSAL_PRNT(dataModule.database()); });
  mainWindow.registerWorkWindow(QStringLiteral("GLO_PRNT"),
                                [&dataModule] { return new TGLO_PRNT(dataModule.database()); });
}

}  // namespace backoffice::sales
