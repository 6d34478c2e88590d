// edit_mask.h: an edit mask such as "9999/99/99;0;_": how a value is typed
// in its edit and what of the typed text is stored.
// Mask rules: "mask;saveLiterals;blank". In the mask '0' is a required digit,
// '9' an optional digit, '#' a digit or sign, 'L'/'l' a letter (required /
// optional), 'A'/'a' a letter or digit, 'C'/'c' any character, '\' makes the
// next character a literal, and every other character is a literal. With
// saveLiterals "0" the stored value holds only the typed characters; the
// blank character (default '_') shows unfilled positions.
#pragma once

#include <QList>
#include <QString>

namespace backoffice::data {

class EditMask {
 public:
  explicit EditMask(const QString& mask);
  bool isEmpty() const { return m_slots.isEmpty(); }
  bool savesLiterals() const { return m_saveLiterals; }
  QChar blank() const { return m_blank; }

  // The edit text for a stored value: literals put in place when the stored
  // value does not hold them; missing characters shown as blanks.
  QString format(const QString& stored) const;
  // The value to store for an edit text: blanks become spaces, literals are
  // dropped unless saved; trailing spaces are removed.
  QString strip(const QString& editText) const;
  // The same mask in Qt's QLineEdit::inputMask syntax.
  QString toQtInputMask() const;

 private:
  struct Slot {
    QChar ch;  // the mask character, or the literal itself
    bool literal;
  };
  QList<Slot> m_slots;
  bool m_saveLiterals = true;
  QChar m_blank = QLatin1Char('_');
};

}  // namespace backoffice::data
