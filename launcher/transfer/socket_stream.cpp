// socket_stream.cpp: see socket_stream.h.
#include "launcher/transfer/socket_stream.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace launcher {

namespace {

// Writes to a closed connection must end in an error result, not a signal.
#ifdef MSG_NOSIGNAL
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
// Where MSG_NOSIGNAL is not defined, sends go out with no flags.
constexpr int kSendFlags = 0;
#endif

// Returns an empty text when the IPv4 address cannot be converted.
std::string dotted(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = {};
  if (::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text) == nullptr) return {};
  return text;
}

}  // namespace

// Closing in the destructor makes the stream the descriptor's only owner.
SocketStream::~SocketStream() { close(); }

// Members start at their defaults (m_fd -1), so the assignment's close() does nothing before
// taking over `other`.
SocketStream::SocketStream(SocketStream&& other) noexcept { *this = std::move(other); }

SocketStream& SocketStream::operator=(SocketStream&& other) noexcept {
  if (this != &other) {
    close();
    m_fd = std::exchange(other.m_fd, -1);
    // The whole buffer is copied, but only the bytes between m_start and m_end matter. `other`
    // keeps its bytes, but its indices are zeroed, so it hands out nothing more.
    std::memcpy(m_buffer, other.m_buffer, sizeof m_buffer);
    m_start = std::exchange(other.m_start, 0);
    m_end = std::exchange(other.m_end, 0);
  }
  return *this;
}

// Resetting the indices drops buffered bytes, so a later connection never returns data from the
// earlier one.
void SocketStream::close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_start = m_end = 0;
}

// Any previous connection is closed first. *created stays false until some socket is made, even if
// no connect succeeds.
bool SocketStream::connectTo(const std::string& host, int port, bool* created) {
  close();
  if (created != nullptr) *created = false;
  if (host.empty() || port <= 0 || port > 65535) return false;
  addrinfo hints{};
  // Only IPv4 is asked for, which keeps the sockaddr_in-based address helpers below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  // No socket is made for a name that cannot be resolved.
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) return false;
  bool connected = false;
  // Resolved addresses are tried in order and the first successful connect wins. Sockets for
  // failed attempts are closed.
  for (addrinfo* a = found; a != nullptr && !connected; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (fd < 0) continue;
    if (created != nullptr) *created = true;
    int rc;
    // connect is retried when a signal interrupts it.
    do rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) {
      m_fd = fd;
      connected = true;
    } else {
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  return connected;
}

// Port 0 lets the system choose a free port, which localPort() reads back. The address must be
// dotted IPv4; names are not resolved.
bool SocketStream::listenOn(const std::string& address, int backlog) {
  close();
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = 0;
  if (::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || ::listen(fd, backlog) != 0) {
    ::close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

// The accepted connection replaces whatever `connection` held, and the listening socket stays open
// for more.
bool SocketStream::acceptInto(SocketStream& connection) {
  if (m_fd < 0) return false;
  int fd;
  do fd = ::accept(m_fd, nullptr, nullptr);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  connection.close();
  connection.m_fd = fd;
  return true;
}

// Example: with "220 ok\r\n331" buffered, this returns "220 ok" and leaves "331" buffered for the
// next call.
bool SocketStream::readLine(std::string& line) {
  line.clear();
  bool cut = false;
  for (;;) {
    for (std::size_t i = m_start; i < m_end; ++i) {
      if (m_buffer[i] != '\n') continue;
      // Once a line has been cut, its remaining bytes up to the '\n' are skipped.
      if (!cut) line.append(m_buffer + m_start, i - m_start);
      m_start = i + 1;
      if (line.size() > kLineBufferBytes - 1) line.resize(kLineBufferBytes - 1);
      // A trailing '\r' is removed after the length cap, so a plain "\n" end works too.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    // No line end yet: keep what fits, drop the rest of an over-long line.
    if (!cut) {
      line.append(m_buffer + m_start, m_end - m_start);
      // Example: for a 10000-byte line, the first 4095 bytes are kept, `cut` is set, and the rest
      // is discarded until its '\n'.
      if (line.size() >= kLineBufferBytes - 1) {
        line.resize(kLineBufferBytes - 1);
        cut = true;
      }
    }
    // All buffered bytes are consumed, so the buffer is refilled from its start.
    m_start = m_end = 0;
    const long got = receiveSome(m_buffer, sizeof m_buffer);
    // At end of stream or on an error, a partial line may be left in `line`, but the result is
    // false.
    if (got <= 0) return false;
    m_end = static_cast<std::size_t>(got);
  }
}

bool SocketStream::writeLine(const std::string& line) {
  // Line and terminator are joined so they go out in one writeAll.
  const std::string out = line + "\r\n";
  return writeAll(out.data(), out.size());
}

bool SocketStream::writeAll(const char* data, std::size_t size) {
  // Partial sends move the pointer on. A send result of 0 or -1 ends with false.
  while (size > 0) {
    const long sent = sendSome(data, size);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

// Returns -1 on a closed stream. A send interrupted by a signal is retried.
long SocketStream::sendSome(const char* data, std::size_t size) {
  if (m_fd < 0) return -1;
  ssize_t sent;
  do sent = ::send(m_fd, data, size, kSendFlags);
  while (sent < 0 && errno == EINTR);
  return static_cast<long>(sent);
}

// Returns -1 on a closed stream. A receive interrupted by a signal is retried.
long SocketStream::receiveSome(char* data, std::size_t size) {
  if (m_fd < 0) return -1;
  ssize_t got;
  do got = ::recv(m_fd, data, size, 0);
  while (got < 0 && errno == EINTR);
  return static_cast<long>(got);
}

// Reads the local end through getsockname. The result is empty when closed or on failure.
std::string SocketStream::localAddress() const {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return {};
  return dotted(local);
}

// The port is converted from network to host byte order. The result is 0 when closed or on
// failure.
int SocketStream::localPort() const {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
  return ntohs(local.sin_port);
}

// Reads the other end through getpeername. The result is empty when closed or unconnected.
std::string SocketStream::peerAddress() const {
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  if (m_fd < 0 || ::getpeername(m_fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return {};
  return dotted(peer);
}

}  // namespace launcher
