// private_print_queue.h: a CUPS scheduler of the test's own, with its own
// configuration, spool and logs in a temporary directory, listening only on
// a private socket, and one PDF printer on the cups-pdf backend writing into
// that directory. Nothing of the machine's own printing is used or changed,
// except one file: cups-pdf reads a printer's settings only from
// /etc/cups/cups-pdf-NAME.conf, so that file (NAME unique to the test run)
// is written for the printer and removed again.
//
// The queue converts jobs to PostScript with pdftocairo (cups-filters'
// pdftops-renderer option): cups-pdf turns PostScript into PDF with
// Ghostscript, and only that route keeps the printed texts readable for
// pdftotext (Ghostscript's own conversion keeps their look, not their text).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "backoffice/report/pdf_reading.h"
#include "support/temp_dir.h"

extern char** environ;

namespace printtest {

class PrivatePrintQueue {
 public:
  PrivatePrintQueue() = default;
  PrivatePrintQueue(const PrivatePrintQueue&) = delete;
  PrivatePrintQueue& operator=(const PrivatePrintQueue&) = delete;

  ~PrivatePrintQueue() {
    if (m_scheduler > 0) {
      ::kill(m_scheduler, SIGTERM);
      if (!waitForExit(std::chrono::seconds(5))) {
        ::kill(m_scheduler, SIGKILL);
        ::waitpid(m_scheduler, nullptr, 0);
      }
    }
    if (!m_backendConfig.empty()) std::filesystem::remove(m_backendConfig);
  }

  // Starts the scheduler and adds the printer; empty when both are ready,
  // else why not (what is missing, or the scheduler's own words).
  std::string start() {
    if (::geteuid() != 0) return "not running as root (cupsd and the cups-pdf backend need it)";
    const struct {
      const char* path;
      const char* package;
    } needed[] = {{kScheduler, "cups"},
                  {kAdmin, "cups-client"},
                  {kStatus, "cups-client"},
                  {kBackend, "printer-driver-cups-pdf"},
                  {kDriver, "printer-driver-cups-pdf"},
                  {"/usr/lib/cups/filter/pdftops", "cups-filters"},
                  {"/usr/bin/pdftocairo", "poppler-utils"}};
    for (const auto& n : needed)
      if (::access(n.path, F_OK) != 0) return std::string(n.path) + " is missing (package " + n.package + ")";
    if (::access(kBackendConfigDir, W_OK) != 0) return std::string(kBackendConfigDir) + " cannot be written";

    // The scheduler runs filters as user lp: they must reach the temporary files.
    ::chmod(m_dir.path().c_str(), 0755);
    for (const char* sub : {"conf", "spool", "cache", "state", "log", "out", "backend-spool"})
      std::filesystem::create_directories(m_dir.file(sub));
    std::filesystem::create_directories(m_dir.file("tmp"));
    ::chmod(m_dir.file("tmp").c_str(), 01777);
    writeFile(m_dir.file("conf/cupsd.conf"), "Listen " + socket() +
                                                 "\nBrowsing No\nWebInterface No\nLogLevel debug\n"
                                                 "DefaultAuthType None\n"
                                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                                 "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n");
    writeFile(m_dir.file("conf/cups-files.conf"),
              "ServerRoot " + m_dir.file("conf") + "\nRequestRoot " + m_dir.file("spool") + "\nTempDir " +
                  m_dir.file("tmp") + "\nCacheDir " + m_dir.file("cache") + "\nStateDir " + m_dir.file("state") +
                  "\nErrorLog " + m_dir.file("log/error_log") + "\nAccessLog " + m_dir.file("log/access_log") +
                  "\nPageLog " + m_dir.file("log/page_log") + "\n");

    const std::string schedulerOutput = m_dir.file("log/cupsd.out");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, schedulerOutput.c_str(), O_WRONLY | O_CREAT, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const std::string config = m_dir.file("conf/cupsd.conf");
    const std::string files = m_dir.file("conf/cups-files.conf");
    std::vector<std::string> words{kScheduler, "-f", "-c", config, "-s", files};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&m_scheduler, kScheduler, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      m_scheduler = -1;
      return "cupsd could not be started";
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (lpstat("-r").output.find("scheduler is running") == std::string::npos) {
      if (waitForExit(std::chrono::milliseconds(0))) return "cupsd ended at once:\n" + logs();
      if (std::chrono::steady_clock::now() > deadline) return "cupsd did not answer within 15 s:\n" + logs();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    m_printer = "qmtsheet" + std::to_string(::getpid());
    m_backendConfig = std::string(kBackendConfigDir) + "/cups-pdf-" + m_printer + ".conf";
    writeFile(m_backendConfig, "Out " + m_dir.file("out") + "\nSpool " + m_dir.file("backend-spool") + "\nLog " +
                                   m_dir.file("log") + "\nLogType 7\nGrp lp\n");
    const auto added = pdftest::runCommand(std::string(kAdmin) + " -h " + socket() + " -p " + m_printer +
                                           " -E -v cups-pdf:/" + m_printer + " -P " + kDriver +
                                           " -o pdftops-renderer-default=pdftocairo");
    if (added.exitCode != 0) return "lpadmin could not add the printer: " + added.output;
    return {};
  }

  std::string socket() const { return m_dir.file("cups.sock"); }
  const std::string& printerName() const { return m_printer; }
  // Environment setting that sends a program's print jobs to this scheduler.
  std::string clientEnvironment() const { return "CUPS_SERVER=" + socket() + " "; }

  // Makes the printer the scheduler's default destination.
  bool makeDefault() const {
    return pdftest::runCommand(std::string(kAdmin) + " -h " + socket() + " -d " + m_printer).exitCode == 0;
  }

  // The PDF files the printer wrote, once at least `count` are there and
  // no job is left; what is there when `timeout` ran out otherwise.
  std::vector<std::string> waitForPdfs(std::size_t count, std::chrono::seconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      std::vector<std::string> pdfs;
      for (const auto& entry : std::filesystem::directory_iterator(m_dir.file("out")))
        if (entry.path().extension() == ".pdf") pdfs.push_back(entry.path().string());
      const bool jobsLeft = !lpstat("-o " + m_printer).output.empty();
      if ((pdfs.size() >= count && !jobsLeft) || std::chrono::steady_clock::now() > deadline) {
        std::sort(pdfs.begin(), pdfs.end());
        return pdfs;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }

  // The end of the scheduler's and the backend's logs, for failure messages.
  std::string logs() const {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.file("log"))) {
      std::ifstream in(entry.path());
      std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (content.size() > 3000) content = content.substr(content.size() - 3000);
      text += "== " + entry.path().filename().string() + "\n" + content + "\n";
    }
    return text;
  }

 private:
  static constexpr const char* kScheduler = "/usr/sbin/cupsd";
  static constexpr const char* kAdmin = "/usr/sbin/lpadmin";
  static constexpr const char* kStatus = "/usr/bin/lpstat";
  static constexpr const char* kBackend = "/usr/lib/cups/backend/cups-pdf";
  static constexpr const char* kDriver = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
  static constexpr const char* kBackendConfigDir = "/etc/cups";

  static void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

  pdftest::CommandOutput lpstat(const std::string& arguments) const {
    return pdftest::runCommand(std::string(kStatus) + " -h " + socket() + " " + arguments);
  }

  // True (and reaped) when the scheduler ended within `wait`.
  bool waitForExit(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
      if (::waitpid(m_scheduler, nullptr, WNOHANG) == m_scheduler) {
        m_scheduler = -1;
        return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  testsupport::TempDir m_dir;
  pid_t m_scheduler = -1;
  std::string m_printer;
  std::string m_backendConfig;
};

}  // namespace printtest
