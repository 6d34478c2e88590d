// data_error.h: the one exception type of the back-office data layer.
// Table cursors, client datasets and providers stand in for components that
// raise errors; the edit framework catches them once per user command and
// shows them. Each error carries a kind the framework can branch on, the
// field or table it concerns, and an English message naming them (user
// wording in Chinese belongs to the windows).
// Invariants: what() is UTF-8; fieldName() is empty when no field is concerned.
#pragma once

#include <stdexcept>
#include <string>

#include <QString>

namespace backoffice::data {

enum class DataErrorKind {
  NotOpen,          // the cursor or dataset is closed
  WrongState,       // e.g. a field set outside edit or insert
  NoCurrentRecord,  // the view is empty
  FieldNotFound,
  InvalidValue,    // a text that is no value of the field's type
  FieldRejected,   // an on-validate handler refused; an empty message means "silently"
  Aborted,         // a before-handler stopped the operation without a message
  FieldRequired,   // "Field 'X' must have a value"
  FieldTooLong,    // wider than the table field
  NotInCodePage,   // a character the table's code page cannot hold
  NumberTooWide,   // a number that does not fit the numeric field
  TooManyDecimals, // a typed number with more decimals than the table keeps
  RecordNotFound,  // apply: no stored record carries the key
  RecordChanged,   // changed or deleted by another station since it was read
  DuplicateKey,    // apply: a live record already holds the key being stored
  Locked,          // another station holds the lock
  Engine,          // any other failure reported by the engine
  RollbackFailed,  // an apply failed and undoing it failed too
};

class DataError : public std::runtime_error {
 public:
  DataError(DataErrorKind kind, const std::string& message, std::string fieldName = {})
      : std::runtime_error(message), m_kind(kind), m_fieldName(std::move(fieldName)) {}

  DataErrorKind kind() const { return m_kind; }
  const std::string& fieldName() const { return m_fieldName; }
  QString text() const { return QString::fromUtf8(what()); }

 private:
  DataErrorKind m_kind;
  std::string m_fieldName;
};

}  // namespace backoffice::data
