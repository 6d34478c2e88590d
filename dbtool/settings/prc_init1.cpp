// prc_init1.cpp: start-up of the library's exported settings (see
// legacy_settings.h). Only settings that are still unset (first two
// characters blank) receive defaults, so a second call changes nothing the
// first one or the caller set. Nothing is read from or written to disk.
// On this platform paths have no drive letter: main_path is the program's
// directory with a trailing '/'.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "dbtool/code_page.h"
#include "dbtool/legacy_report.h"
#include "dbtool/legacy_settings.h"
#include "dbtool/legacy_tables.h"
#include "dbtool/startup_settings.h"
#include "tables/call_site.h"

namespace {

// Defaults supplied by this library. The customer name is replaced by the
// launcher from the settings record; 30 characters at most.
constexpr const char* kSupplierName = " 鼎岳電腦有限公司 ";
constexpr const char* kSupplierNameGbk = " 鼎岳电脑有限公司 ";
constexpr const char* kEdition = " (網路版) ";
constexpr const char* kEditionGbk = " (网路版) ";
constexpr const char* kDefaultCustomer = "示範客戶";
constexpr const char* kDefaultCustomerGbk = "示范客户";
constexpr std::size_t kCustomerWidth = 30;
constexpr const char* kHomePageLabel = "網址:";
constexpr const char* kHomePageLabelGbk = "网址:";
constexpr const char* kSupplierWebAddress = "www.example.com";
constexpr const char* kHandOverToken = "9263";

template <std::size_t N>
bool isUnset(const char (&buffer)[N]) {
  return buffer[0] == ' ' && buffer[1] == ' ';
}

template <std::size_t N>
void set(char (&buffer)[N], std::string_view text) {
  dbtool::copyBounded(buffer, N, text);
}

std::string workingDirectory() {
  char cwd[sizeof current_dir];
  return ::getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string(".");
}

std::string programDirectory() {
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return workingDirectory() + "/";
  std::string path(exe, static_cast<std::size_t>(n));
  return path.substr(0, path.find_last_of('/') + 1);
}

std::string errorLogDirectory() {
  const char* env = std::getenv("ERR");
  if (env == nullptr) env = std::getenv("err");
  if (env != nullptr && dbtool::isReadWriteDirectory(env) && std::string_view(env).size() < sizeof errlog1_dir)
    return env;
  return current_dir;
}

}  // namespace

void prc_init1(const char* sourceFile, unsigned line) {
  using dbtool::twin;
  const std::string today = dbtool::todayDate();
  if (compiler_day[0] == ' ' || compiler_day[0] == '\0') set(compiler_day, dbtool::buildDate());
  if (today < std::string(compiler_day)) {
    const std::string warning = twin("系統時間有誤，請檢查並調整之。", "系统时间有误，请检查并调整之。");
    msg(0, warning.c_str(), nullptr);
  }

  set(cpp_file, sourceFile != nullptr ? sourceFile : "");
  dbtool::recordCallSite(sourceFile, line);
  delete expr;
  expr = nullptr;
  result = nullptr;

  if (isUnset(comp_str)) set(comp_str, twin(kSupplierName, kSupplierNameGbk) + twin(kEdition, kEditionGbk));
  if (isUnset(cus_str)) {
    std::string name = twin(kDefaultCustomer, kDefaultCustomerGbk);
    if (name.size() < kCustomerWidth) name.append(kCustomerWidth - name.size(), ' ');
    set(cus_str, name);
  }
  if (isUnset(current_dir)) set(current_dir, workingDirectory());
  if (isUnset(default_dir)) set(default_dir, current_dir);
  if (isUnset(server_dir)) set(server_dir, current_dir);
  if (isUnset(tmpfile_dir)) set(tmpfile_dir, current_dir);
  if (isUnset(main_path)) set(main_path, programDirectory());
  if (isUnset(errlog1_dir)) set(errlog1_dir, errorLogDirectory());
  if (isUnset(acnvm_ihaq)) set(acnvm_ihaq, kHandOverToken);
  if (homepage_addr[0] == ' ')
    set(homepage_addr, twin(kHomePageLabel, kHomePageLabelGbk) + kSupplierWebAddress);
}
