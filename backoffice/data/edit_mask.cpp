// edit_mask.cpp: see edit_mask.h.
#include "backoffice/data/edit_mask.h"

#include <QList>

namespace backoffice::data {

namespace {

bool isPlaceholder(QChar c) { return QStringLiteral("09#LlAaCc").contains(c); }

}  // namespace

EditMask::EditMask(const QString& mask) {
  // The last two ';'-sections are the options when there are three.
  QString body = mask;
  // With three or more parts only the last two are options, and any earlier ';' stay in the body.
  // A save part that is empty or anything but "0" keeps literals saved, and an empty blank part
  // keeps '_'.
  const QStringList parts = mask.split(QLatin1Char(';'));
  if (parts.size() >= 3) {
    body = parts.mid(0, parts.size() - 2).join(QLatin1Char(';'));
    m_saveLiterals = parts[parts.size() - 2].trimmed() != QLatin1String("0");
    if (!parts.back().isEmpty()) m_blank = parts.back().at(0);
  } else if (parts.size() == 2) {
    body = parts[0];
    m_saveLiterals = parts[1].trimmed() != QLatin1String("0");
  }
  for (qsizetype i = 0; i < body.size(); ++i) {
    QChar c = body[i];
    if (c == QLatin1Char('\\') && i + 1 < body.size()) {
      // A lone '\' at the end takes the else branch and becomes a literal slot of its own.
      m_slots.append({body[++i], true});
    } else if (c == QLatin1Char('!') || c == QLatin1Char('>') || c == QLatin1Char('<')) {
      // Dropped directives have no slot, so they are also absent from toQtInputMask.
      continue;  // case and trim directives do not take a position
    } else {
      m_slots.append({c, !isPlaceholder(c)});
    }
  }
}

QString EditMask::format(const QString& stored) const {
  QString out;
  qsizetype next = 0;
  for (const Slot& s : m_slots) {
    if (s.literal) {
      out += s.ch;
      // With saved literals the stored value holds a character at each literal position, and that
      // character is skipped. Otherwise stored characters fill only placeholders, so "12345678"
      // under "9999/99/99;0;_" shows "1234/56/78" and "123" shows "123_/__/__".
      if (m_saveLiterals && next < stored.size()) ++next;  // the stored value holds the literal too
      continue;
    }
    QChar c = next < stored.size() ? stored[next++] : m_blank;
    out += c == QLatin1Char(' ') ? m_blank : c;
  }
  return out;
}

QString EditMask::strip(const QString& editText) const {
  QString out;
  for (qsizetype i = 0; i < m_slots.size(); ++i) {
    const Slot& s = m_slots[i];
    // The edit text is read one character per slot; positions past its end count as spaces.
    QChar c = i < editText.size() ? editText[i] : QLatin1Char(' ');
    if (s.literal) {
      if (m_saveLiterals) out += s.ch;
      continue;
    }
    out += c == m_blank ? QLatin1Char(' ') : c;
  }
  while (out.endsWith(QLatin1Char(' '))) out.chop(1);
  return out;
}

QString EditMask::toQtInputMask() const {
  static const QString kQtSpecial = QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{};");
  QString out;
  for (const Slot& s : m_slots) {
    if (s.literal) {
      // Literals that Qt would read as mask characters are escaped with '\'.
      if (kQtSpecial.contains(s.ch)) out += QLatin1Char('\\');
      out += s.ch;
      continue;
    }
    switch (s.ch.unicode()) {
      // The two digit placeholders swap: this mask's required '0' is Qt's required '9', and its
      // optional '9' is Qt's optional '0'.
      case '0':
        out += QLatin1Char('9');
        break;
      case '9':
        out += QLatin1Char('0');
        break;
      case '#':
        out += QLatin1Char('#');
        break;
      case 'L':
        out += QLatin1Char('A');
        break;
      case 'l':
        out += QLatin1Char('a');
        break;
      case 'A':
        out += QLatin1Char('N');
        break;
      case 'a':
        out += QLatin1Char('n');
        break;
      case 'C':
        out += QLatin1Char('X');
        break;
      // Only 'c' reaches here, since every other placeholder has a case above; it gives Qt's
      // optional any-character 'x'.
      default:
        out += QLatin1Char('x');
        break;
    }
  }
  // Qt takes the character after ';' as the blank that shows unfilled positions.
  return out + QLatin1Char(';') + m_blank;
}

}  // namespace backoffice::data
