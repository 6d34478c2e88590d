// print_run.h: runs qmt-print from the build as a user would, with extra
// environment settings, and collects its exit status and messages.
#pragma once

#include <string>

#include "backoffice/report/pdf_reading.h"
#include "support/temp_dir.h"

namespace printtest {

// `environment`: assignments put before the command ("CUPS_SERVER=/x ").
inline pdftest::CommandOutput runQmtPrint(const std::string& arguments, const std::string& environment = {}) {
  return pdftest::runCommand(environment + "QT_QPA_PLATFORM=offscreen " + testsupport::binDir() + "/qmt-print " +
                             arguments);
}

inline bool says(const pdftest::CommandOutput& run, const std::string& text) {
  return run.output.find(text) != std::string::npos;
}

}  // namespace printtest
