// inet_client.h: CInetClient, the launcher's HTTP and FTP client on libcurl's
// multi interface: short HTTP GET requests whose answer is a line of text
// (the vendor's web service) and FTP download, upload and folder change
// (the vendor's update and upload folders).
// Threads and waiting: all libcurl work runs on the calling (user-interface)
// thread. The client drives the multi handle in slices of at most 50 ms and
// between slices looks at its flags; the libcurl callbacks only set flags,
// count bytes and hand data to bounded buffers that the polling loop empties.
// A wait ends when its operation's completion flag is set, when Cancel is
// pressed (in the progress display or the status window: aborted), when the
// transfer fails, or after the time-out (default 10 s; after 2 s the
// display shows "等待主機回應中...." and the operation number, at the
// time-out "回應逾時﹐作業中止....." and, 3 s later, the wait gives up). A
// timed-out wait is repeated once; a second time-out is a failure.
// Operation numbers (shown to the user in those texts; never renumber):
//   1 HTTP connect   2 FTP connect   3 send request   6 read response
//   7 close HTTP     8 close FTP     9 close handle   10 close request
//   13 FTP find      14 FTP write    15 FTP read      16 FTP folder
//   17 FTP open file
// States: Closed --Open--> Open --ConnectHttp/ConnectFtp--> connected
//   --operations--> Close --> Closed. Only one client may be open in the
// process at a time: a second Open sets the error flag and changes nothing.
// Results: HttpGet's text starts with "ERR" on failure; FTP calls return
// -1 (FtpSetDirectory 0) and set the error flag, which stays until
// TakeError reads it; the aborted flag stays until the next Open.
// Safety: FTP logons ask for TLS and use it when the server offers it
// (CURLUSESSL_TRY), certificates are always verified; the account's password
// goes only to libcurl's login and appears in no text, URL or log; file
// names must be plain names and folders relative (safe_names.h); every
// body and reply kept is cut to its buffer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "launcher/core/progress_sink.h"
#include "launcher/transfer/transfer_windows.h"

namespace launcher {

struct InetTimings {
  int timeoutSeconds = 10;         // connects, sends, reads, closes
  int closeTimeoutSeconds = 3;     // the close before a new HTTP connection
  int statusAfterMs = 2000;        // when "等待主機回應中...." appears
  int giveUpPauseMs = 3000;        // how long "回應逾時..." stays before the wait ends
};

class CInetClient {
 public:
  // Sizes of the old fixed buffers; texts are cut to them.
  static constexpr std::size_t kHostChars = 40;
  static constexpr std::size_t kFtpServerChars = 40;
  static constexpr std::size_t kResultChars = 80;
  static constexpr std::size_t kResponseKept = 499;
  static constexpr std::size_t kFtpBlockBytes = 51200;

  // `windows` shows the status window and the transfer progress (null:
  // nothing is shown and nothing can cancel). Not owned.
  explicit CInetClient(TransferWindows* windows = nullptr, InetTimings timings = {});
  ~CInetClient();
  CInetClient(const CInetClient&) = delete;
  CInetClient& operator=(const CInetClient&) = delete;

  void Open();
  void Close();
  int ConnectHttp(const std::string& host);
  int ConnectFtp(const std::string& server, const std::string& user, const std::string& password);
  // The body of GET `path` (at most `maximum` characters; 0 = no result
  // wanted, the result is then empty), or an "ERR" text. The text stays
  // valid until the next call.
  const std::string& HttpGet(const std::string& path, int maximum);
  int FtpDownload(const std::string& remoteName, const std::string& localName);
  int FtpUpload(const std::string& localName, const std::string& remoteName);
  int FtpSetDirectory(const std::string& directory);
  bool IsAborted() const { return m_aborted; }
  bool TakeError();

  // Caption of the status window ("TKO-WAIT" after Open).
  void SetStatusTitle(const std::string& title) { m_statusTitle = title; }
  const std::string& StatusTitle() const { return m_statusTitle; }
  // 0 = the scheme's default; 443 makes the request secure (https).
  void SetHttpPort(int port) { m_httpPort = port; }
  // Extra certificate authorities (PEM file) for TLS; empty = the system's.
  void SetCertificateAuthorities(const std::string& file) { m_caFile = file; }
  // The last error text of HttpGet ("     " when none).
  const std::string& ErrorText() const { return m_errorText; }

  struct State;  // libcurl handles and flags (inet_client.cpp)

 private:
  // The progress window of a file transfer of `size` bytes showing `text`
  // (none without windows); it becomes the active one.
  std::unique_ptr<ProgressSink> openTransferProgress(long long size, const std::string& text);
  enum class Wait { Completed = 0, StatusOk = 1, Aborted = 2, TimedOut = 3, StatusFailed = 4, Failed = 5 };
  Wait waitFor(int operation, int timeoutSeconds, bool (*ready)(const State&));
  Wait waitWithRetry(int operation, int timeoutSeconds, bool (*ready)(const State&));
  void pumpOnce(int milliseconds);
  void showWaitText(const std::string& text);
  bool cancelPressed();
  int classifyStatus(long code);
  bool runFtpCommand(int operation, const std::string& url, bool noBody);
  std::string ftpUrl(const std::string& name) const;
  void closeFtpTransfer();

  TransferWindows* m_windows;
  InetTimings m_timings;
  std::unique_ptr<State> m_state;
  std::unique_ptr<StatusWindow> m_statusWindow;
  ProgressSink* m_activeProgress = nullptr;

  bool m_aborted = false;
  bool m_error = false;
  int m_httpPort = 0;
  std::string m_host;
  std::string m_ftpServer, m_ftpUser, m_ftpPassword;
  std::string m_ftpDirectory;
  std::string m_caFile;
  std::string m_result;
  std::string m_errorText = "     ";
  std::string m_statusTitle;
};

// Thousands separators: 1234567 -> "1,234,567".
std::string withThousands(std::int64_t value);

}  // namespace launcher
