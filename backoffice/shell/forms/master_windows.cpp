// master_windows.cpp: see master_windows.h.
#include "backoffice/shell/forms/master_windows.h"

#include "backoffice/shell/forms/tdrv_mast.h"
#include "backoffice/shell/forms/tprd_mast.h"
#include "backoffice/shell/forms/tvnd_mast.h"
#include "backoffice/shell/tfmain.h"

namespace backoffice::forms {

// Each registration pairs a window name with a factory that builds a new window every time it is
// called.
void registerMasterWindows(shell::TFMAIN& mainWindow, data::Database& database, prompts::UserPrompts* questions) {
  // The factories capture `database` by reference, so it must outlive every call to them; the
  // `questions` pointer is copied and may be null.
  mainWindow.registerWorkWindow(QStringLiteral("DRV_MAST"),
                                [&database, questions] { return new TDRV_MAST(database, questions); });
  mainWindow.registerWorkWindow(QStringLiteral("VND_MAST"),
                                [&database, questions] { return new TVND_MAST(database, questions); });
  mainWindow.registerWorkWindow(QStringLiteral("PRD_MAST"),
                                [&database, questions] { return new TPRD_MAST(database, questions); });
}

}  // namespace backoffice::forms
