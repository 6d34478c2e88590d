// status.h: the result type of every engine operation that can fail.
// A Status carries a category (what kind of failure), the engine's error value
// (the integer the legacy interface reports, e.g. -200 for a corrupt data file;
// these values are stored in logs and compared by callers: never renumber) and a
// message naming the file and the offset, page or record concerned.
// No exception crosses the engine boundary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace engine {

// Engine error values. Never renumber: callers and log files rely on them.
inline constexpr int kErrLock = -50;
inline constexpr int kErrOpen = -60;
inline constexpr int kErrRead = -70;
inline constexpr int kErrSeek = -100;
inline constexpr int kErrWrite = -120;
inline constexpr int kErrData = -200;
inline constexpr int kErrFieldName = -210;
inline constexpr int kErrIndex = -310;
inline constexpr int kErrTagName = -330;
inline constexpr int kErrExpression = -400;
inline constexpr int kErrUnknownFunction = -420;
inline constexpr int kErrParameter = -430;
inline constexpr int kErrMemory = -920;

// Positive results of positioning and locking. Never renumber.
inline constexpr int kResultSuccess = 0;
inline constexpr int kResultAfter = 2;    // seek: positioned after the key
inline constexpr int kResultEof = 3;      // end of file
inline constexpr int kResultBof = 4;      // beginning of file
inline constexpr int kResultLocked = 50;  // another user holds the lock
inline constexpr int kResultNoOpen = 70;  // the file could not be opened

enum class StatusCode {
  Ok,
  NotFound,
  Corruption,
  IoError,
  Locked,
  InvalidArgument,
  NoMemory,
};

class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(StatusCode code, int engineError, std::string message)
      : m_code(code), m_engineError(engineError), m_message(std::move(message)) {}

  static Status success() { return Status(); }
  static Status notFound(int err, std::string msg) { return {StatusCode::NotFound, err, std::move(msg)}; }
  static Status corruption(int err, std::string msg) { return {StatusCode::Corruption, err, std::move(msg)}; }
  static Status ioError(int err, std::string msg) { return {StatusCode::IoError, err, std::move(msg)}; }
  static Status locked(std::string msg) { return {StatusCode::Locked, kResultLocked, std::move(msg)}; }
  static Status invalid(int err, std::string msg) { return {StatusCode::InvalidArgument, err, std::move(msg)}; }
  static Status noMemory(std::string msg) { return {StatusCode::NoMemory, kErrMemory, std::move(msg)}; }

  bool ok() const { return m_code == StatusCode::Ok; }
  bool isLocked() const { return m_code == StatusCode::Locked; }
  StatusCode code() const { return m_code; }
  // The legacy integer: 0 when ok, 50 for Locked, otherwise a negative error value.
  int engineError() const { return m_engineError; }
  const std::string& message() const { return m_message; }

 private:
  StatusCode m_code = StatusCode::Ok;
  int m_engineError = 0;
  std::string m_message;
};

// A value or the Status explaining why there is none.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : m_value(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  Result(Status status) : m_status(std::move(status)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return m_status.ok(); }
  const Status& status() const { return m_status; }
  T& value() { return *m_value; }
  const T& value() const { return *m_value; }
  T& operator*() { return *m_value; }
  T* operator->() { return &*m_value; }
  T take() { return std::move(*m_value); }

 private:
  Status m_status;
  std::optional<T> m_value;
};

}  // namespace engine

// Early return on failure, for engine-internal code.
#define ENGINE_RETURN_IF_ERROR(expr)       \
  do {                                     \
    ::engine::Status _st = (expr);         \
    if (!_st.ok()) return _st;             \
  } while (0)
