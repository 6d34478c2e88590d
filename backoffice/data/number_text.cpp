// number_text.cpp: see number_text.h.
#include "backoffice/data/number_text.h"

#include "backoffice/data/currency.h"

namespace backoffice::data {

NumberText classifyNumberText(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return NumberText::Empty;
  // A sign and a point are how a number starts; nothing more follows yet.
  static const QString kStarts[] = {QStringLiteral("-"), QStringLiteral("+"), QStringLiteral("."),
                                    QStringLiteral("-."), QStringLiteral("+.")};
  for (const QString& start : kStarts)
    if (t == start) return NumberText::Partial;
  return Currency::parse(t.toStdString()) ? NumberText::Number : NumberText::NotNumber;
}

QString plainNumberText(const QString& text) {
  QString out = text;
  for (QChar& ch : out) {
    const char16_t c = ch.unicode();
    if ((c >= u'０' && c <= u'９') || c == u'－' || c == u'＋' || c == u'．' || c == u'，')
      ch = QChar(static_cast<char16_t>(c - 0xFEE0));  // the full-width block mirrors ASCII
    else if (c == u'\u3000')
      ch = QLatin1Char(' ');
  }
  return out;
}

}  // namespace backoffice::data
