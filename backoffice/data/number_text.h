// number_text.h: what a text typed into a number field is, keystroke by
// keystroke: empty, the start of a number that is not one yet ("-", ".",
// "-."), a number (Currency::parse reads it), or no number at all.
// The windows keep a partial text in the edit without touching the field,
// so that "-100" can be typed over 514 as a person types it.
#pragma once

#include <QString>

namespace backoffice::data {

enum class NumberText { Empty, Partial, Number, NotNumber };

NumberText classifyNumberText(const QString& text);

// The text with full-width digits, signs, point and comma (what a Chinese
// input method types) turned into their ASCII forms; anything else as it is.
QString plainNumberText(const QString& text);

}  // namespace backoffice::data
