// legacy_report.h: messages to the user and the internal-fault report.
// msg/yn_msg go through dbtool::messageBox(); texts are in the active code
// page. u0error reports the first internal fault of a run and ends the
// program at the second (through dbtool::fatalExit, observable by tests).
#pragma once

// Shows the null-terminated list of lines (a line starting with "#" loses that
// character) in a box of `type` 0 exclamation, 1 information, 2 question
// (Yes/No/Cancel), 3 error. Returns the button: OK 1, Cancel 2, Yes 6, No 7.
// The composed text is held to 320 bytes; longer text is cut.
int msg(int type, const char* line, ...);
// Yes/No question (No the default); 1 for Yes, 0 otherwise.
int yn_msg(const char* text);
// The internal-fault report (ten lines naming cur_file, cur_id, cur_line,
// the code, the working directory, debug_info, `detail` and an optional
// further detail, version_no). Returns 0 when it returns.
int u0error(int code, const char* detail, const char* furtherDetail = nullptr);

namespace dbtool {
// Number of faults reported in this run (0 at load); tests may reset it.
int faultCount();
void resetFaultCount();
// Reports an internal fault of the library: sets cur_file/cur_line to the
// library's own source name and line, then u0error(-999, condition).
void internalFault(const char* condition, const char* source, unsigned line);
}  // namespace dbtool
