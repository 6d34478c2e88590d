// support_work.cpp: see support_work.h.
#include "launcher/transfer/support_work.h"

#include <sys/stat.h>

#include <QSettings>
#include <filesystem>

#include "dbtool/code_page.h"
#include "launcher/core/data_files.h"
#include "launcher/core/exclusive_use_test.h"
#include "launcher/transfer/program_run.h"
#include "launcher/transfer/update_signature.h"

namespace launcher {

namespace {

#ifdef _WIN32
// The suffix makes updateProgramName "QMT_UPD.exe" on Windows and "QMT_UPD" elsewhere, and
// likewise for the archiver.
constexpr const char* kExecutableSuffix = ".exe";
#else
constexpr const char* kExecutableSuffix = "";
#endif

// User-facing warnings, passed to warn() as UTF-8.
constexpr const char* kNotConnected = "請先連上Internet再試!﹝尚未連線﹞";
constexpr const char* kFtpOpenFailed = "FTP 連線開啟失敗，作業中止!";
constexpr const char* kFolderFailed = "FTP 資料夾切換檔失敗，作業中止!";
constexpr const char* kTransferFailed = "FTP 傳檔失敗，作業中止!";
constexpr const char* kTransferCancelled = "FTP 傳檔取消，作業中止!";

// A fresh store on a fixed key in the current user's settings. setupStart writes InstallDir1
// through it and recordedInstallDirectory reads it back.
std::unique_ptr<QSettings> installDirectoryStore() {
#ifdef _WIN32
  return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\Software\\鼎岳-晴禾總管"),
                                     QSettings::NativeFormat);
#else
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("鼎岳-晴禾總管"));
#endif
}

// The error_code overload keeps a missing or undeletable file from throwing.
void removeFile(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace

// tables, progress and prompts are held by reference and must outlive the object. windows is
// passed on to each CInetClient.
SupportWork::SupportWork(Places places, TransferSettings settings, const TableRegister& tables,
                         ProgressFactory& progress, TransferWindows* windows, prompts::UserPrompts& prompts,
                         ProgramStarter starter)
    : m_places(std::move(places)),
      m_settings(std::move(settings)),
      m_tables(tables),
      m_progress(progress),
      m_windows(windows),
      m_prompts(prompts),
      m_starter(std::move(starter)) {}

std::string SupportWork::updateProgramName() { return std::string("QMT_UPD") + kExecutableSuffix; }
std::string SupportWork::signatureName() { return "QMT_UPD.sig"; }
// Gives "dbf00.zip". errorLogCopyName below gives "c4err00.log".
std::string SupportWork::archiveName() { return std::string("dbf") + "00" + ".zip"; }
std::string SupportWork::errorLogCopyName() { return std::string("c4err") + "00" + ".log"; }

// Only the time-out comes from the settings. Example: a time-out of 2 seconds also sets 500 ms and
// 100 ms pauses, while 3 or more keeps the InetTimings defaults.
InetTimings SupportWork::timings() const {
  InetTimings t;
  t.timeoutSeconds = m_settings.timeoutSeconds;
  if (t.timeoutSeconds < 3) {
    // Short time-outs (tests, fast local servers) shorten the pauses too.
    t.statusAfterMs = 500;
    t.giveUpPauseMs = 100;
  }
  return t;
}

void SupportWork::warn(const std::string& utf8) { m_prompts.warn(utf8); }

// Connected means an HTTP connection to the network address did not return -1 and TakeError
// reported no error after the GET of checkPath.
bool SupportWork::connectivityCheck(const std::string& statusTitle) {
  CInetClient client(m_windows, timings());
  client.SetCertificateAuthorities(m_settings.caFile);
  client.Open();
  client.SetStatusTitle(statusTitle);
  bool connected = false;
  if (client.ConnectHttp(m_places.networkAddress) != -1) {
    (void)client.HttpGet(m_settings.checkPath, 10);
    connected = !client.TakeError();
  }
  client.Close();
  return connected;
}

// The old program and signature are deleted first, so a failed download cannot leave an earlier
// pair behind for setupStart to run.
bool SupportWork::download() {
  const std::string program = files::join(m_places.dataDirectory, updateProgramName());
  const std::string signature = files::join(m_places.dataDirectory, signatureName());
  removeFile(program);
  removeFile(signature);
  if (!connectivityCheck("Internet連線狀況檢查...")) {
    warn(kNotConnected);
    return false;
  }
  CInetClient client(m_windows, timings());
  client.SetCertificateAuthorities(m_settings.caFile);
  client.Open();
  bool ok = false;
  // Each step runs only after the previous one succeeded, and the first failure is shown and ends
  // the chain.
  if (client.ConnectHttp(m_places.networkAddress) == -1) {
    warn("HTTP 連線失敗，作業中止!");
  } else if (client.ConnectFtp(m_settings.ftpHostOr(m_places.networkAddress), m_settings.user, m_settings.password) == -1) {
    warn(kFtpOpenFailed);
  } else if (client.FtpSetDirectory(m_settings.folder) == 0) {
    warn(std::string(kFolderFailed) + "\n" + m_settings.folder);
  } else if (client.FtpDownload(updateProgramName(), updateProgramName()) == -1) {
    warn(client.IsAborted() ? kTransferCancelled : kTransferFailed);
  } else if (client.IsAborted()) {
    warn(kTransferCancelled);
  } else {
    // A missing signature on the server is reported by the setup start,
    // which refuses the program then.
    const bool signatureArrived = client.FtpDownload(signatureName(), signatureName()) == 0;
    if (client.IsAborted()) warn(kTransferCancelled);
    ok = signatureArrived && !client.IsAborted();
  }
  client.Close();
  return ok;
}

// The result is empty when nothing has been recorded.
std::string SupportWork::recordedInstallDirectory() {
  return installDirectoryStore()->value(QStringLiteral("InstallDir1")).toString().toStdString();
}

// Nothing starts while ExclusiveUseTest reports a non-zero result. The program directory is
// recorded before the signature check, so it is stored even when the update is then refused.
SetupOutcome SupportWork::setupStart() {
  if (ExclusiveUseTest(m_places.dataDirectory, m_tables, m_progress).run() != 0) return SetupOutcome::Refused;
  (void)files::changeDirectory(m_places.dataDirectory);
  {
    auto store = installDirectoryStore();
    store->setValue(QStringLiteral("InstallDir1"), QString::fromStdString(m_places.programDirectory));
    store->sync();
  }
  const std::string program = files::join(m_places.dataDirectory, updateProgramName());
  const std::string signature = files::join(m_places.dataDirectory, signatureName());
  // The program starts only on Valid. SignatureMissing deletes just the program. NoKey and Bad
  // delete both the program and the signature.
  switch (verifyUpdateSignature(program, signature, m_settings.updatePublicKey)) {
    case SignatureCheck::ProgramMissing:
      // As before: nothing to start, the launcher still ends.
      return SetupOutcome::NothingToRun;
    case SignatureCheck::Valid: break;
    case SignatureCheck::SignatureMissing:
      removeFile(program);
      warn(dbtool::toUtf8(dbtool::twin("找不到更新程式的簽章檔 " + signatureName() + "，\n已刪除下載的更新程式，不執行更新。",
                                       "找不到更新程序的签章档 " + signatureName() + "，\n已删除下载的更新程序，不执行更新。")));
      return SetupOutcome::NotVerified;
    case SignatureCheck::NoKey:
      removeFile(program);
      removeFile(signature);
      warn(dbtool::toUtf8(dbtool::twin("尚未設定廠商的簽章公鑰，無法確認更新程式，\n已刪除下載的更新程式，不執行更新。",
                                       "尚未设定厂商的签章公钥，无法确认更新程序，\n已删除下载的更新程序，不执行更新。")));
      return SetupOutcome::NotVerified;
    case SignatureCheck::Bad:
      removeFile(program);
      removeFile(signature);
      warn(dbtool::toUtf8(dbtool::twin("更新程式的簽章不符，\n已刪除下載的更新程式，不執行更新。",
                                       "更新程序的签章不符，\n已删除下载的更新程序，不执行更新。")));
      return SetupOutcome::NotVerified;
  }
  ::chmod(program.c_str(), 0755);
  // A failed start is not reported: the launcher ends all the same.
  (void)m_starter(program);
  return SetupOutcome::Started;
}

// Old "#*.dbf" files and the old archive are removed first, so the archive holds only current
// files. The archiver gets bare names that resolve against the current directory, which uploadData
// sets to the data directory before packing.
int SupportWork::pack() {
  const std::string archiver = files::join(m_places.programDirectory, std::string("pkzip") + kExecutableSuffix);
  const std::string archive = archiveName();
  (void)files::removeMatching(m_places.dataDirectory, "#*.dbf");
  removeFile(files::join(m_places.dataDirectory, archive));
  // The archiver's exit codes are not examined: a missing archive shows when
  // it is sent.
  (void)runAndWait(archiver, {"-a", archive, "*.dbf"});
  // c4err.log is copied under errorLogCopyName and added to the archive. Copy errors are ignored.
  if (files::exists(m_places.dataDirectory, "c4err.log")) {
    std::error_code failed;
    std::filesystem::copy_file(files::resolve(m_places.dataDirectory, "c4err.log"),
                               files::join(m_places.dataDirectory, errorLogCopyName()),
                               std::filesystem::copy_options::overwrite_existing, failed);
    (void)runAndWait(archiver, {"-a", archive, errorLogCopyName()});
  }
  // Each of these patterns is added only when at least one file matches it.
  for (const char* pattern : {"*.mdb", "*.fpt", "*.xls"}) {
    if (!files::listMatching(m_places.dataDirectory, pattern).empty())
      (void)runAndWait(archiver, {"-a", archive, pattern});
  }
  // The result is always 0.
  return 0;
}

UploadOutcome SupportWork::uploadData() {
  (void)files::changeDirectory(m_places.dataDirectory);
  // A failed exclusive-use test can be overridden by confirming. Refusing gives Declined.
  if (ExclusiveUseTest(m_places.dataDirectory, m_tables, m_progress).run() != 0 && !m_prompts.confirm("強制執行？"))
    return UploadOutcome::Declined;
  (void)files::changeDirectory(m_places.dataDirectory);
  (void)pack();
  // Declining after packing leaves the archive in place and returns Packed.
  if (!m_prompts.confirm("打包已完畢！\n是否連上網際網路並傳送資料？")) return UploadOutcome::Packed;
  if (!connectivityCheck("Internet連線狀況檢查...")) {
    warn(kNotConnected);
    return UploadOutcome::NotConnected;
  }
  CInetClient client(m_windows, timings());
  client.SetCertificateAuthorities(m_settings.caFile);
  client.Open();
  UploadOutcome outcome = UploadOutcome::Failed;
  if (client.ConnectFtp(m_settings.ftpHostOr(m_places.networkAddress), m_settings.user, m_settings.password) ==
      -1) {
    warn(kFtpOpenFailed);
  } else if (client.FtpSetDirectory(m_settings.folder) == 0) {
    warn(std::string(kFolderFailed) + "\n" + m_settings.folder);
  } else if (client.FtpUpload(archiveName(), archiveName()) == -1) {
    if (client.IsAborted()) {
      warn(kTransferCancelled);
      outcome = UploadOutcome::Cancelled;
    } else {
      warn(kTransferFailed);
    }
  } else if (client.IsAborted()) {
    warn(kTransferCancelled);
    outcome = UploadOutcome::Cancelled;
  } else {
    // The connection is closed before the success message, so it is not held while the message is
    // shown.
    client.Close();
    warn("備份資料上傳完成，ＯＫ!");
    outcome = UploadOutcome::Sent;
  }
  client.Close();
  return outcome;
}

}  // namespace launcher
