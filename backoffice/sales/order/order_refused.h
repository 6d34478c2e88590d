// order_refused.h: the error of a sales order rule, with the message the
// clerk reads on the status line (the edit framework shows it as it is).
#pragma once

#include <stdexcept>

#include <QString>

namespace backoffice::sales {

class OrderRefused : public std::runtime_error {
 public:
  explicit OrderRefused(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
  const QString& text() const { return m_text; }

 private:
  QString m_text;
};

}  // namespace backoffice::sales
