// master_windows.h: the master windows of the back office's menu
// "資料建檔" (customers, drivers, products) registered with the main window
// by kind, on the data module's connection. The program and the tests that
// drive the real main window register them the same way.
#pragma once

namespace backoffice::data {
class Database;
}
namespace prompts {
class UserPrompts;
}
namespace backoffice::shell {
class TFMAIN;
}

namespace backoffice::forms {

// `questions` null: the windows ask with message boxes.
void registerMasterWindows(shell::TFMAIN& mainWindow, data::Database& database,
                           prompts::UserPrompts* questions = nullptr);

}  // namespace backoffice::forms
