// unexpected_failure.cpp: see unexpected_failure.h.
#include "launcher/ui/unexpected_failure.h"

#include <string>

#include "dbtool/code_page.h"
#include "dbtool/message_box.h"

namespace launcher::ui {

void showUnexpectedFailure(const std::exception& failure) {
  // The heading, chosen by `dbtool::twin` from two wordings of one sentence, is converted to UTF-8
  // first; the exception's `what()` text follows on a line of its own.
  const std::string text = dbtool::toUtf8(dbtool::twin("作業發生未預期的錯誤：", "作业发生未预期的错误：")) + "\n" + failure.what();
  dbtool::messageBox().show(dbtool::BoxKind::Error, text);
}

}  // namespace launcher::ui
