// transfer_bench: throughput and peak memory of the launcher's two FTP
// clients on loopback: a 50 MB file uploaded and downloaded again through
// CInetClient (libcurl, 51200-byte blocks) and CFtpSocketClient (sockets,
// 4096-byte blocks) against the tests' pyftpdlib server. Run by hand:
//   build/bin/transfer_bench [megabytes]
// The peak resident set is the process's (getrusage), read after each
// transfer: the clients keep one block (plus libcurl's buffers) in memory,
// never the file.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "launcher/transfer/ftp_socket_client.h"
#include "launcher/transfer/inet_client.h"

// Declared so posix_spawn can hand the bench's own environment to the FTP server process.
extern char** environ;

namespace {

// ru_maxrss is the high-water mark of the whole process so far, so a figure read after a later
// transfer can never be below an earlier one.
long peakKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Compares the two files in 64 KiB chunks, so a 50 MiB file takes 800 reads from each stream; the
// files are equal only when every pair of reads gives the same count and bytes.
bool sameFiles(const std::string& a, const std::string& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  std::vector<char> p(1 << 16), q(1 << 16);
  while (x && y) {
    x.read(p.data(), static_cast<std::streamsize>(p.size()));
    y.read(q.data(), static_cast<std::streamsize>(q.size()));
    // A shorter file gives a smaller gcount on its last read, so files of different lengths fail
    // here.
    if (x.gcount() != y.gcount() || !std::equal(p.begin(), p.begin() + x.gcount(), q.begin())) return false;
  }
  // Both streams must have failed together at end of file; if one were still readable, the files
  // differ.
  return !x && !y;
}

// Times only the work lambda on the steady clock, then reads the peak RSS; for example, 50 MB in
// 2.5 s prints 20.0 MB/s, and a false result prints FAIL with the timing kept.
template <typename Work>
void measure(const char* what, double megabytes, Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  const bool ok = work();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-34s %s %7.2f s %8.1f MB/s   peak RSS %ld KB\n", what, ok ? "ok  " : "FAIL", seconds,
              megabytes / seconds, peakKilobytes());
}

}  // namespace

int main(int argc, char** argv) {
  // A non-numeric argument gives 0 from atol, which yields an empty test file.
  const long megabytes = argc > 1 ? std::atol(argv[1]) : 50;
  // The process id in the name keeps two concurrent runs from sharing files.
  const std::filesystem::path work = std::filesystem::temp_directory_path() / ("transfer-bench-" + std::to_string(::getpid()));
  // root is the server's root, and QMT is the directory both clients change into after logging on.
  std::filesystem::create_directories(work / "root" / "QMT");
  std::filesystem::create_directories(work / "local");
  (void)!::chdir((work / "local").c_str());
  {
    std::ofstream out("big.bin", std::ios::binary);
    // The fixed seed writes the same bytes on each run; each of the `megabytes` blocks is 1 MiB,
    // refilled from the generator.
    std::mt19937 generator(1);
    std::vector<char> block(1 << 20);
    for (long m = 0; m < megabytes; ++m) {
      for (char& c : block) c = static_cast<char>(generator());
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }

  // The server of the tests, on a port the OS picks.
  int out[2];
  // The pipe carries the server's standard output, whose first line is read as the port.
  if (::pipe(out) != 0) return 1;
  const std::string root = (work / "root").string();
  // The server gets the root directory and the same bench/bench pair the clients log on with.
  std::vector<std::string> words{"/usr/bin/python3", TRANSFER_BENCH_SERVERS, "ftp", root, "bench", "bench"};
  std::vector<char*> args;
  for (auto& w : words) args.push_back(w.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the pipe's write end.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  pid_t server = -1;
  // args[0] is a full path, so posix_spawn needs no PATH search.
  if (::posix_spawn(&server, args[0], &actions, nullptr, args.data(), environ) != 0) return 1;
  ::close(out[1]);
  std::string portLine;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') portLine += c;
  // Bytes are read until a newline or end of input; if no digits came, atoi gives port 0.
  const int port = std::atoi(portLine.c_str());
  const std::string address = "127.0.0.1:" + std::to_string(port);
  std::printf("%ld MB on loopback (pyftpdlib, port %d); peak RSS before transfers %ld KB\n", megabytes, port,
              peakKilobytes());

  const double mb = static_cast<double>(megabytes);
  {
    launcher::CInetClient client;
    client.Open();
    // ConnectFtp counts as success on 0, while FtpSetDirectory counts only on 1.
    if (client.ConnectFtp(address, "bench", "bench") != 0 || client.FtpSetDirectory("QMT") != 1) {
      std::printf("cannot log on\n");
    } else {
      measure("CInetClient upload", mb, [&] { return client.FtpUpload("big.bin", "big.bin") == 0; });
      measure("CInetClient download", mb, [&] {
        // The download's time includes the byte-by-byte comparison with the original.
        return client.FtpDownload("big.bin", "back.bin") == 0 && sameFiles("big.bin", "back.bin");
      });
    }
    client.Close();
  }
  // Removing the first client's copy keeps the later comparison from passing on a stale back.bin.
  std::filesystem::remove("back.bin");
  {
    launcher::CFtpSocketClient client;
    // Logon and Command both report success as 1; on failure the server's reply text is printed.
    if (client.Logon("127.0.0.1", port, "bench", "bench", "", "", "", "", 0, 0) == 1 && client.Command("CWD ./QMT") == 1) {
      measure("CFtpSocketClient upload (PASV)", mb,
              [&] { return client.TransferFile("big2.bin", "big.bin", true, false) == 1; });
      measure("CFtpSocketClient download (PASV)", mb, [&] {
        return client.TransferFile("big2.bin", "back.bin", true, true) == 1 && sameFiles("big.bin", "back.bin");
      });
      client.Logoff();
    } else {
      std::printf("socket client cannot log on: %s\n", client.replyText().c_str());
    }
  }
  ::kill(server, SIGTERM);
  ::waitpid(server, nullptr, 0);
  // Runs after the server has been stopped and reaped, so the server no longer uses the root.
  std::filesystem::remove_all(work);
  return 0;
}
