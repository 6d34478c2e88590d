// message_box.h: how the library (and the programs using it) talk to the
// user: through the suite's one prompting interface (prompts/user_prompts.h),
// which programs implement and install (the Qt boxes, qmt-admin's console,
// tests' scripted answers). msg() and yn_msg() hand it their texts in UTF-8,
// turned once from the active code page.
#pragma once

#include "prompts/user_prompts.h"

namespace dbtool {

using prompts::BoxKind;
using prompts::kButtonCancel;
using prompts::kButtonNo;
using prompts::kButtonOk;
using prompts::kButtonYes;
using MessageBox = prompts::UserPrompts;

// The installed implementation (prompts::installed()); not owned.
inline MessageBox& messageBox() { return prompts::installed(); }
inline void setMessageBox(MessageBox* box) { prompts::install(box); }

// How the program ends after the fatal-exit box. The default calls
// std::exit(3) after closing nothing else; tests install a hook that throws or
// records instead, so that the ending is observable.
using FatalExitHook = void (*)(int exitCode);
void setFatalExitHook(FatalExitHook hook);
[[noreturn]] void fatalExit(int exitCode);

}  // namespace dbtool
