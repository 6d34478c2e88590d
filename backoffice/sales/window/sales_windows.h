// sales_windows.h: the order window of the back office's menu
// ("銷售單輸入作業", kind SAL_MAST) registered with the main window, on the
// data module's connection and its daily counter. The program and the tests
// that drive the real main window register it the same way.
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
