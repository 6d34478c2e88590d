// ftp_socket_client.h: CFtpSocketClient, the launcher's own FTP client on
// plain sockets (SocketStream): logon through one of nine firewall schemes,
// commands with their (multi-line) replies, and binary transfers of one file
// in passive or active mode in 4096-byte blocks, with an optional progress
// display that can cancel.
// Life of one object: Logon -> any number of Command / TransferFile ->
// Logoff (the destructor closes a connection still open). The data and
// listening sockets live only inside one TransferFile.
// Every failure returns 0 and leaves the reason in replyText() (the server's
// reply, or one of the client's own texts below) and, for local failures, in
// errorCode():
//   -1 "Logon failed"                         -4 "Unable to open file on local machine"
//   -2 "Unable to create socket"              -5 "File error"
//   -3 "Unable to connect to server"          -6 "Network error"
// Safety: a command holding CR or LF is never sent; remote and local file
// names must be plain names (safe_names.h) - the folder is chosen with
// Command("CWD ./" + folder); a passive reply naming another host than the
// control connection's server is answered by connecting to that server, so
// a reply cannot send the data connection elsewhere; reply lines longer than
// the 4096-byte reader are cut.
#pragma once

#include <cstdint>
#include <string>

#include "launcher/core/progress_sink.h"
#include "launcher/transfer/socket_stream.h"

namespace launcher {

class CFtpSocketClient {
 public:
  // The error codes above: values callers compare with; never renumber.
  enum ErrorCode { kNoError = 0, kLogonFailed = -1, kNoSocket = -2, kNoConnection = -3,
                   kLocalFile = -4, kFileError = -5, kNetworkError = -6 };
  static constexpr std::size_t kBlockBytes = 4096;

  CFtpSocketClient() = default;
  ~CFtpSocketClient();
  CFtpSocketClient(const CFtpSocketClient&) = delete;
  CFtpSocketClient& operator=(const CFtpSocketClient&) = delete;

  // 1 logged on, 0 not. Scheme 0 connects to server:port, schemes 1-8 to
  // the firewall host and port; a scheme outside 0-8 fails before any
  // connection is made. A port other than 21 is written after the server
  // name (":" + port) wherever the commands name the server.
  int Logon(const std::string& server, int port, const std::string& user, const std::string& password,
            const std::string& account, const std::string& firewallHost, const std::string& firewallUser,
            const std::string& firewallPassword, int firewallPort, int scheme);
  // Sends "QUIT" without waiting for the reply and closes the connection.
  void Logoff();
  // 1 when the reply class is 2. An empty command only reads the next reply.
  int Command(const std::string& command);
  // 1 success, 0 failure (see above). `download`: remote -> local.
  int TransferFile(const std::string& remoteName, const std::string& localName, bool passive, bool download);
  // Size of the next download, for the progress display; 0 = unknown.
  void SetExpectedSize(std::int64_t bytes) { m_expectedSize = bytes; }
  // Who shows the progress display ("資料處理中...."); null = none. Not owned.
  void SetProgressOwner(ProgressFactory* owner) { m_progressOwner = owner; }

  const std::string& replyText() const { return m_replyText; }
  int errorCode() const { return m_errorCode; }
  int replyClass() const { return m_replyClass; }

  // The command line of logon command `number` (0-11); empty for others.
  struct LogonValues {
    std::string host, user, password, account, firewallUser, firewallPassword;
  };
  static std::string logonCommand(int number, const LogonValues& values);
  // Runs scheme `scheme`'s table: `reply` sends a command and returns the
  // reply class it got. 1 done, 0 "fail" or a reply class other than 2/3.
  template <typename SendAndRead>
  static int runLogonTable(int scheme, const LogonValues& values, SendAndRead&& sendAndRead);
  // The data host and port in a "227 ... (h1,h2,h3,h4,p1,p2)" reply.
  static bool parsePassiveReply(const std::string& reply, std::string* host, int* port);

  // Test seam: at most `bytes` per send on the data connection (0 = no
  // limit), which shows how the upload completes partial sends.
  void setSendLimitForTesting(std::size_t bytes) { m_sendLimit = bytes; }

 private:
  bool sendLine(const std::string& line);
  bool readReply();
  void setError(int code);
  bool openControl(const std::string& host, int port);
  bool openDataConnection(bool passive, SocketStream& data, SocketStream& listener);

  std::string m_replyText;
  int m_errorCode = kNoError;
  SocketStream m_control;
  int m_replyClass = 0;
  std::int64_t m_expectedSize = 0;
  ProgressFactory* m_progressOwner = nullptr;
  std::size_t m_sendLimit = 0;
};

// The logon tables: for each scheme a list of (command, next position on a
// 2xx reply, next position on a 3xx reply); kDone and kFail end the logon.
namespace ftplogon {
inline constexpr int kDone = 100;
inline constexpr int kFail = 101;
struct Step {
  int command;
  int onPositive;      // 2xx
  int onIntermediate;  // 3xx
};
inline constexpr int kSchemes = 9;
inline constexpr int kMaxSteps = 6;
// Unused slots have command -1.
extern const Step kTables[kSchemes][kMaxSteps];
}  // namespace ftplogon

template <typename SendAndRead>
int CFtpSocketClient::runLogonTable(int scheme, const LogonValues& values, SendAndRead&& sendAndRead) {
  if (scheme < 0 || scheme >= ftplogon::kSchemes) return 0;
  // Positions count triples; the tables name them by their first value's
  // index (0, 3, 6, ...), hence the division.
  int position = 0;
  for (int guard = 0; guard < 64; ++guard) {
    const int index = position / 3;
    if (index >= ftplogon::kMaxSteps) return 0;
    const ftplogon::Step& step = ftplogon::kTables[scheme][index];
    if (step.command < 0) return 0;
    const int replyClass = sendAndRead(logonCommand(step.command, values));
    int next;
    if (replyClass == 2)
      next = step.onPositive;
    else if (replyClass == 3)
      next = step.onIntermediate;
    else
      return -1;
    if (next == ftplogon::kDone) return 1;
    if (next == ftplogon::kFail) return 0;
    position = next;
  }
  return 0;
}

}  // namespace launcher
