// ftp_socket_client.cpp: see ftp_socket_client.h.
#include "launcher/transfer/ftp_socket_client.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "dbtool/code_page.h"
#include "launcher/transfer/safe_names.h"

namespace launcher {

namespace ftplogon {
// Positions are indexes into the flat list of triples (0, 3, 6, ...).
const Step kTables[kSchemes][kMaxSteps] = {
    {{0, kDone, 3}, {1, kDone, 6}, {2, kDone, kFail}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}},
    {{3, 6, 3}, {4, 6, kFail}, {5, kFail, 9}, {0, kDone, 12}, {1, kDone, 15}, {2, kDone, kFail}},
    {{3, 6, 3}, {4, 6, kFail}, {6, kDone, 9}, {1, kDone, 12}, {2, kDone, kFail}, {-1, 0, 0}},
    {{7, 3, 3}, {0, kDone, 6}, {1, kDone, 9}, {2, kDone, kFail}, {-1, 0, 0}, {-1, 0, 0}},
    {{3, 6, 3}, {4, 6, kFail}, {0, kDone, 9}, {1, kDone, 12}, {2, kDone, kFail}, {-1, 0, 0}},
    {{6, kDone, 3}, {1, kDone, 6}, {2, kDone, kFail}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}},
    {{8, 6, 3}, {4, 6, kFail}, {0, kDone, 9}, {1, kDone, 12}, {2, kDone, kFail}, {-1, 0, 0}},
    {{9, kFail, 3}, {1, kDone, 6}, {2, kDone, kFail}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}},
    {{10, kDone, 3}, {11, kDone, 6}, {2, kDone, kFail}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}},
};
}  // namespace ftplogon

namespace {

// Fixed texts for the client's own error codes; any other code gives an empty text.
const char* errorText(int code) {
  switch (code) {
    case CFtpSocketClient::kLogonFailed: return "Logon failed";
    case CFtpSocketClient::kNoSocket: return "Unable to create socket";
    case CFtpSocketClient::kNoConnection: return "Unable to connect to server";
    case CFtpSocketClient::kLocalFile: return "Unable to open file on local machine";
    case CFtpSocketClient::kFileError: return "File error";
    case CFtpSocketClient::kNetworkError: return "Network error";
    default: return "";
  }
}

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Accepts one to three decimal digits only, so atoi later sees no sign or blank and returns at
// most 999.
bool allDigits(const std::string& s) {
  if (s.empty() || s.size() > 3) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

// Closes the control connection without sending QUIT; only Logoff sends QUIT.
CFtpSocketClient::~CFtpSocketClient() { m_control.close(); }

// Replaces the last server reply text with the client's own text. A later successful step does not
// reset m_errorCode, so a code set before an attempt stays even if the attempt succeeds.
void CFtpSocketClient::setError(int code) {
  m_errorCode = code;
  m_replyText = errorText(code);
}

// Maps a command number used by the ftplogon tables to its text. The values are joined as given,
// the host may carry ":port", and an unknown number gives an empty string.
std::string CFtpSocketClient::logonCommand(int number, const LogonValues& v) {
  switch (number) {
    case 0: return "USER " + v.user;
    case 1: return "PASS " + v.password;
    case 2: return "ACCT " + v.account;
    case 3: return "USER " + v.firewallUser;
    case 4: return "PASS " + v.firewallPassword;
    case 5: return "SITE " + v.host;
    case 6: return "USER " + v.user + "@" + v.host;
    case 7: return "OPEN " + v.host;
    case 8: return "USER " + v.firewallUser + "@" + v.host;
    case 9: return "USER " + v.user + "@" + v.host + " " + v.firewallUser;
    case 10: return "USER " + v.user + "@" + v.firewallUser + "@" + v.host;
    case 11: return "PASS " + v.password + "@" + v.firewallPassword;
    default: return {};
  }
}

bool CFtpSocketClient::parsePassiveReply(const std::string& reply, std::string* host, int* port) {
  const std::size_t open = reply.find('(');
  const std::size_t close = reply.find(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  std::vector<std::string> numbers;
  std::string current;
  for (std::size_t i = open + 1; i < close; ++i) {
    if (reply[i] == ',') {
      numbers.push_back(current);
      current.clear();
    } else {
      current += reply[i];
    }
  }
  numbers.push_back(current);
  if (numbers.size() != 6) return false;
  for (const std::string& n : numbers)
    if (!allDigits(n) || std::atoi(n.c_str()) > 255) return false;
  *host = numbers[0] + "." + numbers[1] + "." + numbers[2] + "." + numbers[3];
  *port = std::atoi(numbers[4].c_str()) * 256 + std::atoi(numbers[5].c_str());
  return true;
}

// kNetworkError is set first, so a refused line or a closed or failing connection reports a
// network error; a line that isSingleLine rejects is never sent.
bool CFtpSocketClient::sendLine(const std::string& line) {
  setError(kNetworkError);
  if (!isSingleLine(line) || !m_control.isOpen()) return false;
  return m_control.writeLine(line);
}

bool CFtpSocketClient::readReply() {
  std::string line;
  if (!m_control.readLine(line)) {
    setError(kNetworkError);
    return false;
  }
  // The reply class is the first digit (2 for 230). A reply that starts with something other than
  // a digit gives 0, and an empty line keeps the previous class.
  if (!line.empty() && line[0] >= '0' && line[0] <= '9') m_replyClass = line[0] - '0';
  else if (!line.empty()) m_replyClass = 0;
  m_replyText = line;
  // A first line of the form "NNN-" opens a multi-line reply. It ends at a line with the same
  // three digits followed by a blank, e.g. "230-Welcome" ... "230 Logged in", and m_replyText
  // keeps that last line.
  if (line.size() >= 4 && line[3] == '-') {
    const std::string code = line.substr(0, 3);
    for (;;) {
      if (!m_control.readLine(line)) {
        setError(kNetworkError);
        return false;
      }
      if (line.size() >= 4 && line[3] == ' ' && line.compare(0, 3, code) == 0) break;
    }
    m_replyText = line;
  }
  return true;
}

// An empty command only reads a reply, which Logon uses for the server's greeting. The result is 1
// for a class 2 reply and 0 for anything else or a network failure.
int CFtpSocketClient::Command(const std::string& command) {
  if (!command.empty() && !sendLine(command)) return 0;
  if (!readReply()) return 0;
  return m_replyClass == 2 ? 1 : 0;
}

bool CFtpSocketClient::openControl(const std::string& host, int port) {
  // kNoSocket is set before connecting; a failed connect, including a host name that cannot be
  // resolved, ends as kNoConnection.
  setError(kNoSocket);
  bool created = false;
  const bool connected = m_control.connectTo(host, port, &created);
  if (!connected) {
    // A name that cannot be resolved leaves no socket: that is a connect
    // failure to the user as well.
    setError(kNoConnection);
    return false;
  }
  setError(kNoSocket);
  return true;
}

int CFtpSocketClient::Logon(const std::string& server, int port, const std::string& user, const std::string& password,
                            const std::string& account, const std::string& firewallHost,
                            const std::string& firewallUser, const std::string& firewallPassword, int firewallPort,
                            int scheme) {
  // Scheme 0 connects straight to the server. Every other scheme connects to the firewall host and
  // port, and the ftplogon table for that scheme names the commands.
  if (scheme < 0 || scheme >= ftplogon::kSchemes) return 0;
  m_control.close();
  const bool direct = scheme == 0;
  if (!openControl(direct ? server : firewallHost, direct ? port : firewallPort)) return 0;
  LogonValues values{server, user, password, account, firewallUser, firewallPassword};
  if (port != 21) values.host += ":" + std::to_string(port);
  // The greeting must be a class 2 reply before any logon command is sent; a port other than 21
  // has already been appended to the host, e.g. "server:2121".
  if (Command("") != 1) return 0;
  // The callback returns each command's reply class, or 0 when sending or reading fails. Only an
  // outcome of 1 counts as a logon.
  const int outcome = runLogonTable(scheme, values, [this](const std::string& command) {
    if (!sendLine(command) || !readReply()) return 0;
    return m_replyClass;
  });
  if (outcome == 1) return 1;
  // A refusing reply keeps the server's own text; "fail" in the table is
  // the client's "Logon failed".
  if (outcome == 0) setError(kLogonFailed);
  return 0;
}

void CFtpSocketClient::Logoff() {
  if (m_control.isOpen()) (void)m_control.writeLine("QUIT");
  m_control.close();
}

bool CFtpSocketClient::openDataConnection(bool passive, SocketStream& data, SocketStream& listener) {
  if (passive) return true;
  setError(kNetworkError);
  const std::string local = m_control.localAddress();
  if (local.empty() || !listener.listenOn(local, 5)) return false;
  std::string address = local;
  for (char& c : address)
    if (c == '.') c = ',';
  const int listenPort = listener.localPort();
  address += "," + std::to_string(listenPort / 256) + "," + std::to_string(listenPort % 256);
  (void)data;
  return Command("PORT " + address) == 1;
}

int CFtpSocketClient::TransferFile(const std::string& remoteName, const std::string& localName, bool passive,
                                   bool download) {
  // Both names must pass isPlainFileName before the local file is opened. A download opens it with
  // "wb", so an existing local file is emptied before the server is asked.
  if (!isPlainFileName(remoteName) || !isPlainFileName(localName)) {
    setError(kLocalFile);
    return 0;
  }
  File file(std::fopen(localName.c_str(), download ? "wb" : "rb"));
  if (!file) {
    setError(kLocalFile);
    return 0;
  }
  // Order of the exchange: TYPE I, then PASV or PORT, then RETR or STOR, then a class 1 reply, the
  // data, and a final reply that must be class 2.
  if (Command("TYPE I") != 1) return 0;

  std::string dataHost;
  int dataPort = 0;
  if (passive) {
    if (Command("PASV") != 1) return 0;
    if (!parsePassiveReply(m_replyText, &dataHost, &dataPort)) return 0;
    // The data connection goes to the server the control connection talks
    // to, whatever address the reply names.
    const std::string server = m_control.peerAddress();
    if (!server.empty()) dataHost = server;
  }
  SocketStream data;
  SocketStream listener;
  if (!openDataConnection(passive, data, listener)) return 0;

  // In passive mode the command goes out before the data connection is made, and the preliminary
  // reply is read only after connecting.
  if (!sendLine((download ? "RETR " : "STOR ") + remoteName)) return 0;
  if (passive) {
    bool created = false;
    if (!data.connectTo(dataHost, dataPort, &created)) {
      setError(kNetworkError);
      return 0;
    }
  }
  // A class 1 reply (such as 150) must come before data flows; anything else returns 0 with the
  // server's text.
  if (!readReply() || m_replyClass != 1) return 0;
  if (!passive && !listener.acceptInto(data)) {
    setError(kNetworkError);
    return 0;
  }
  listener.close();

  // Progress is counted in blocks. A download expects m_expectedSize bytes, and an upload measures
  // the file by seeking to its end. The count is rounded up, so one byte more than a block gives 2
  // blocks.
  std::int64_t totalBytes = m_expectedSize;
  if (!download) {
    std::fseek(file.get(), 0, SEEK_END);
    totalBytes = std::ftell(file.get());
    std::fseek(file.get(), 0, SEEK_SET);
  }
  const long blocks = static_cast<long>((totalBytes + static_cast<std::int64_t>(kBlockBytes) - 1) /
                                        static_cast<std::int64_t>(kBlockBytes));
  std::unique_ptr<ProgressSink> progress;
  const std::string prefix = download ? dbtool::twin("己接收:", "己接收:") : dbtool::twin("己傳送:", "己传送:");
  if (m_progressOwner != nullptr) {
    progress = m_progressOwner->create(dbtool::twin("資料處理中....", "资料处理中...."));
    progress->setRange(0, blocks);
    progress->setPosition(0);
  }

  char buffer[kBlockBytes];
  std::int64_t total = 0;
  long sinceStep = 0;
  long position = 0;
  bool fileFailed = false;
  for (;;) {
    long counted = 0;
    if (download) {
      // A return of 0 or less ends the download whether the data connection closed or failed; the
      // final reply then decides the result.
      const long got = data.receiveSome(buffer, sizeof buffer);
      if (got <= 0) break;
      if (std::fwrite(buffer, 1, static_cast<std::size_t>(got), file.get()) != static_cast<std::size_t>(got)) {
        fileFailed = true;
        break;
      }
      counted = got;
    } else {
      const std::size_t read = std::fread(buffer, 1, sizeof buffer, file.get());
      if (read == 0) {
        fileFailed = std::ferror(file.get()) != 0;
        break;
      }
      const std::size_t offer = m_sendLimit > 0 && m_sendLimit < read ? m_sendLimit : read;
      const long sent = data.sendSome(buffer, offer);
      if (sent < 0) break;
      // What the socket did not take is sent again on the next pass.
      if (static_cast<std::size_t>(sent) < read &&
          std::fseek(file.get(), -static_cast<long>(read - static_cast<std::size_t>(sent)), SEEK_CUR) != 0) {
        fileFailed = true;
        break;
      }
      // Only the bytes the socket took are counted. Example: 1000 read and 600 sent moves the file
      // back 400 bytes, and 600 is added here.
      counted = sent;
    }
    total += counted;
    sinceStep += counted;
    if (progress) {
      progress->status(prefix + std::to_string(total));
      // Advances one position for each full block gathered and keeps the remainder in sinceStep;
      // the test is the same as sinceStep >= kBlockBytes.
      while (sinceStep > static_cast<long>(kBlockBytes) - 1) {
        progress->setPosition(++position);
        sinceStep -= static_cast<long>(kBlockBytes);
      }
      // On cancel the data connection and the local file are closed, and one reply is read from
      // the control connection before returning 0.
      if (progress->cancelRequested()) {
        data.close();
        file.reset();
        (void)readReply();
        return 0;
      }
    }
  }
  data.close();
  // release hands the stream to fclose, so the deleter does not close it a second time; fclose's
  // result also reports write errors still held in the buffer.
  const bool closedCleanly = std::fclose(file.release()) == 0;
  // The server's transfer reply is still read here, and setError comes after it, so the reported
  // text is "File error" rather than the server's reply.
  if (fileFailed || !closedCleanly) {
    (void)readReply();
    setError(kFileError);
    return 0;
  }
  // Success needs a class 2 final reply, such as 226.
  if (!readReply()) return 0;
  return m_replyClass == 2 ? 1 : 0;
}

}  // namespace launcher
