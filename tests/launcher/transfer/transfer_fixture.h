// transfer_fixture.h: what the transfer tests share: the loopback servers
// (servers.py under /usr/bin/python3: pyftpdlib with and without TLS, an
// HTTP service), a server that accepts connections and never answers, a
// scripted FTP control server for the logon command sequences, and a
// recording stand-in for the status window and progress display that can
// press Cancel. Every server listens on a port the OS picks and is stopped
// by its destructor.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "launcher/transfer/transfer_windows.h"
#include "dbtool/code_page.h"
#include "support/temp_dir.h"

extern char** environ;

namespace transfertest {

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline bool fileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Bytes that do not repeat with any short period, so a dropped or doubled
// block shows.
inline std::string randomBytes(std::size_t size, unsigned seed = 7) {
  std::mt19937 generator(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(generator() & 0xff);
  return out;
}

// One servers.py process; port() once it listens.
class ServerProcess {
 public:
  explicit ServerProcess(const std::vector<std::string>& arguments) {
    const std::string script = testsupport::sourceDir() + "/tests/launcher/transfer/servers.py";
    std::vector<std::string> words{"/usr/bin/python3", script};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // pyftpdlib looks at its working directory on every folder change; the
    // test's own may be a temporary directory that is already gone.
    posix_spawn_file_actions_addchdir_np(&actions, "/");
    if (::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The port line; a server that does not come up within 20 s fails.
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    while (m_pid > 0 && line.find('\n') == std::string::npos && ::poll(&p, 1, 20000) > 0) {
      char c;
      if (::read(out[0], &c, 1) != 1) break;
      line += c;
    }
    ::close(out[0]);
    m_port = std::atoi(line.c_str());
  }
  ~ServerProcess() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGTERM);
      ::waitpid(m_pid, nullptr, 0);
    }
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  int port() const { return m_port; }
  std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }

 private:
  pid_t m_pid = -1;
  int m_port = 0;
};

// The FTP server of the tests: user "FEN_CCYMDK0" / "6185" on a fresh root
// with the folder "QMT"; optionally TLS-only with a throwaway certificate.
class FtpServer {
 public:
  static constexpr const char* kUser = "FEN_CCYMDK0";
  static constexpr const char* kPassword = "6185";
  explicit FtpServer(bool tls = false) {
    std::filesystem::create_directories(m_root.path() + "/root/QMT");
    std::vector<std::string> args{"ftp", m_root.path() + "/root", kUser, kPassword};
    if (tls) {
      args.push_back("--tls");
      args.push_back(m_root.path());
    }
    m_process = std::make_unique<ServerProcess>(args);
  }
  int port() const { return m_process->port(); }
  std::string address() const { return m_process->address(); }
  // A file in the user's home ("QMT/x").
  std::string file(const std::string& relative) const { return m_root.path() + "/root/" + relative; }
  std::string certificate() const { return m_root.path() + "/cert.pem"; }

 private:
  testsupport::TempDir m_root;
  std::unique_ptr<ServerProcess> m_process;
};

// A listening socket nobody accepts on: connections succeed (the kernel's
// backlog) and requests are never answered.
class SilentServer {
 public:
  SilentServer() {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(m_fd, 8);
    socklen_t len = sizeof a;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
  }
  ~SilentServer() { ::close(m_fd); }
  std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }

 private:
  int m_fd = -1;
  int m_port = 0;
};

// A control connection that answers by script: the greeting lines, then one
// reply per command received (in order; "500 unexpected" when the script
// has run out). Records the commands.
class ScriptedFtpServer {
 public:
  ScriptedFtpServer(std::vector<std::string> greeting, std::vector<std::string> replies)
      : m_greeting(std::move(greeting)), m_replies(std::move(replies)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(m_listener, 1);
    socklen_t len = sizeof a;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { serve(); });
  }
  ~ScriptedFtpServer() {
    ::shutdown(m_listener, SHUT_RDWR);
    ::close(m_listener);
    if (m_connection >= 0) ::shutdown(m_connection, SHUT_RDWR);
    m_thread.join();
    if (m_connection >= 0) ::close(m_connection);
  }
  int port() const { return m_port; }
  std::vector<std::string> commands() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
  }
  bool accepted() const { return m_accepted; }

 private:
  void send(const std::string& line) {
    const std::string out = line + "\r\n";
    (void)!::write(m_connection, out.data(), out.size());
  }
  void serve() {
    m_connection = ::accept(m_listener, nullptr, nullptr);
    if (m_connection < 0) return;
    m_accepted = true;
    for (const auto& g : m_greeting) send(g);
    std::string buffer;
    std::size_t next = 0;
    char chunk[512];
    for (;;) {
      const ssize_t n = ::read(m_connection, chunk, sizeof chunk);
      if (n <= 0) return;
      buffer.append(chunk, static_cast<std::size_t>(n));
      std::size_t end;
      while ((end = buffer.find("\r\n")) != std::string::npos) {
        const std::string command = buffer.substr(0, end);
        buffer.erase(0, end + 2);
        {
          std::lock_guard<std::mutex> lock(m_mutex);
          m_commands.push_back(command);
        }
        if (command == "QUIT") return;
        send(next < m_replies.size() ? m_replies[next++] : "500 unexpected");
      }
    }
  }
  std::vector<std::string> m_greeting;
  std::vector<std::string> m_replies;
  int m_listener = -1;
  int m_connection = -1;
  int m_port = 0;
  std::atomic<bool> m_accepted{false};
  std::mutex m_mutex;
  std::vector<std::string> m_commands;
  std::thread m_thread;
};

// The displays as the tests see them: every text shown (UTF-8), ranges and
// positions, and Cancel pressed once a chosen number of progress positions
// has been set.
class RecordingWindows : public launcher::TransferWindows, public launcher::ProgressFactory {
 public:
  struct Record {
    std::vector<std::string> captions;
    std::vector<std::string> texts;
    std::vector<long> positions;
    long lower = 0, upper = 0;
    int cancelAfterPositions = -1;  // -1: never
  };

  class Sink : public launcher::ProgressSink, public launcher::StatusWindow {
   public:
    explicit Sink(Record& r) : m_r(r) {}
    void status(const std::string& text) override { m_r.texts.push_back(dbtool::toUtf8(text)); }
    void setStatus(const std::string& text) override { status(text); }
    void setName(const std::string& text) override { status(text); }
    void setRange(long lower, long upper) override {
      m_r.lower = lower;
      m_r.upper = upper;
    }
    void setPosition(long position) override { m_r.positions.push_back(position); }
    bool cancelRequested() override { return checkCancel(); }
    bool checkCancel() override {
      return m_r.cancelAfterPositions >= 0 && static_cast<int>(m_r.positions.size()) >= m_r.cancelAfterPositions;
    }

   private:
    Record& m_r;
  };

  std::unique_ptr<launcher::StatusWindow> createStatus(const std::string& caption) override {
    record.captions.push_back(dbtool::toUtf8(caption));
    return std::make_unique<Sink>(record);
  }
  std::unique_ptr<launcher::ProgressSink> createProgress(const std::string& caption) override {
    record.captions.push_back(dbtool::toUtf8(caption));
    return std::make_unique<Sink>(record);
  }
  std::unique_ptr<launcher::ProgressSink> create(const std::string& caption) override {
    return createProgress(caption);
  }
  bool sawText(const std::string& part) const {
    for (const auto& t : record.texts)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }

  Record record;
};

}  // namespace transfertest
