// pdf_reading.h: what the printing tests read back from a PDF with the
// poppler tools: its page count, page size in points and text. Tests skip
// the checks that need them where they are not installed.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <optional>
#include <regex>
#include <string>

namespace pdftest {

struct CommandOutput {
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};

inline CommandOutput runCommand(const std::string& command) {
  CommandOutput result;
  FILE* pipe = ::popen((command + " 2>&1 </dev/null").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
  const int status = ::pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

inline bool hasPopplerTools() { return runCommand("command -v pdfinfo && command -v pdftotext").exitCode == 0; }

struct PdfFacts {
  int pages = 0;
  double widthPoints = 0;
  double heightPoints = 0;
};

// Null when pdfinfo cannot read the file.
inline std::optional<PdfFacts> pdfFacts(const std::string& path) {
  const CommandOutput info = runCommand("pdfinfo '" + path + "'");
  if (info.exitCode != 0) return std::nullopt;
  PdfFacts facts;
  std::smatch match;
  if (std::regex_search(info.output, match, std::regex(R"(Pages:\s+(\d+))"))) facts.pages = std::stoi(match[1]);
  if (std::regex_search(info.output, match, std::regex(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"))) {
    facts.widthPoints = std::stod(match[1]);
    facts.heightPoints = std::stod(match[2]);
  }
  return facts;
}

// The text of page `page` (1-based; 0 = every page), runs of blanks kept.
inline std::string pdfText(const std::string& path, int page = 0) {
  std::string command = "pdftotext";
  if (page > 0) command += " -f " + std::to_string(page) + " -l " + std::to_string(page);
  return runCommand(command + " '" + path + "' -").output;
}

// `text` with every run of white space made one blank: PDF text extraction
// does not keep the number of blanks between characters.
inline std::string squeezed(const std::string& text) {
  return std::regex_replace(text, std::regex(R"(\s+)"), " ");
}

}  // namespace pdftest
