// socket_stream.h: SocketStream, a blocking TCP connection (or listening
// socket) on POSIX sockets, with the bounded line reader and the line writer
// the socket FTP client reads replies and writes commands through.
// Invariants:
// - readLine() never stores more than kLineBufferBytes - 1 characters of a
//   line: the rest of a longer line is read and dropped up to its end, so a
//   hostile server cannot grow memory or overrun a buffer;
// - sendSome() may send less than it is given (the caller completes the
//   rest); writeAll() loops until everything is written or an error occurs;
// - the descriptor is closed by close() or the destructor, never twice.
// Time-outs are those of the socket layer (blocking calls).
#pragma once

#include <cstddef>
#include <string>

namespace launcher {

class SocketStream {
 public:
  // The reader's and writer's buffer size: a reply line is kept up to one
  // byte less (room for the terminator the old buffers had).
  static constexpr std::size_t kLineBufferBytes = 4096;

  SocketStream() = default;
  ~SocketStream();
  SocketStream(const SocketStream&) = delete;
  SocketStream& operator=(const SocketStream&) = delete;
  SocketStream(SocketStream&& other) noexcept;
  SocketStream& operator=(SocketStream&& other) noexcept;

  // Connects to `host` (name or dotted address) and `port`. False on any
  // failure (name not found, refused, no route); *created tells whether a
  // socket could be made at all.
  bool connectTo(const std::string& host, int port, bool* created = nullptr);
  // A listening socket on `address` (dotted IPv4), any free port.
  bool listenOn(const std::string& address, int backlog);
  // Waits for one connection on this listening socket.
  bool acceptInto(SocketStream& connection);

  bool isOpen() const { return m_fd >= 0; }
  void close();

  // One line without its "\r\n" (or "\n"); false at end of stream or on an
  // error. Longer lines are cut (see above).
  bool readLine(std::string& line);
  // `line` + "\r\n", all of it; false on an error.
  bool writeLine(const std::string& line);
  bool writeAll(const char* data, std::size_t size);
  // One send call; bytes sent (possibly fewer than `size`), -1 on an error.
  long sendSome(const char* data, std::size_t size);
  // One receive call: bytes received, 0 at end of stream, -1 on an error.
  long receiveSome(char* data, std::size_t size);

  // Dotted IPv4 address and port of this end / the other end; empty / 0
  // when unknown.
  std::string localAddress() const;
  int localPort() const;
  std::string peerAddress() const;

 private:
  int m_fd = -1;
  // Bytes received but not yet handed out as lines.
  char m_buffer[kLineBufferBytes];
  std::size_t m_start = 0;
  std::size_t m_end = 0;
};

}  // namespace launcher
