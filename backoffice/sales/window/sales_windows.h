// sales_windows.h: the sales windows of the back office's menu registered
// with the main window, on the data module's connection: the order window
// ("銷售單輸入作業", kind SAL_MAST, with the data module's daily counter),
// the standing orders ("固定訂單", STH_MAST), the generation of a day's
// orders ("產生訂單", GEN_ORDR) and the drivers' delivery lists. The
// program and the tests that drive the real main window register them the
// same way.
#pragma once

namespace prompts {
class UserPrompts;
}
namespace backoffice::shell {
class TDMAIN;
class TFMAIN;
}  // namespace backoffice::shell

namespace backoffice::sales {

// `questions` null: the window asks with the installed prompts.
void registerSalesWindows(shell::TFMAIN& mainWindow, shell::TDMAIN& dataModule, prompts::UserPrompts* questions = nullptr);

}  // namespace backoffice::sales
