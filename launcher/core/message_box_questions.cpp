// message_box_questions.cpp: see message_box_questions.h.
#include "launcher/core/message_box_questions.h"

#include "dbtool/legacy_report.h"

namespace launcher {

// Only a return of 1 from yn_msg counts as yes.
bool MessageBoxQuestions::confirm(const std::string& text) { return yn_msg(text.c_str()) == 1; }

}  // namespace launcher
