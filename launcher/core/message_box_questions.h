// message_box_questions.h: Questions answered by the user through the
// library's yes/no box (yn_msg, shown by the installed dbtool::MessageBox):
// what the windowed launcher gives the maintenance and backup work.
#pragma once

#include "launcher/core/progress_sink.h"

namespace launcher {

class MessageBoxQuestions : public Questions {
 public:
  bool confirm(const std::string& text) override;
};

}  // namespace launcher
