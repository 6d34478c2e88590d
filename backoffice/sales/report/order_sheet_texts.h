// order_sheet_texts.h: the texts the order sheet composes from gathered
// values: the cut of a stored name on a character boundary, the toast
// processing line under the breakfast box, the summary's left text and the
// sale date as shown.
// Invariants: byte cuts work on the stored code-page bytes (Big5 or GBK:
// a byte from 0x81 up starts a two-byte character) and never split one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <QString>

#include "backoffice/sales/report/order_sheet_data.h"

namespace backoffice::sales {

// The longest head of `bytes` of at most `maxBytes` bytes that ends between
// two characters. A lead byte without its second byte at the very end of
// `bytes` counts as one character.
std::string leadingBytesOnCharacterBoundary(std::string_view bytes, std::size_t maxBytes);

// "5 厚片 3 切邊 12 普通 ": each non-zero count of the row, in the order
// thick, crust cut, plain, whole wheat, with its name; empty when all are zero.
QString toastProcessingText(const OrderSheetResultRow& row);

// The summary's left text: "現收：" when the current result row (null when
// there is none) is paid on delivery, otherwise "總計：", followed by the
// shop's name, or for a shop that is not a breakfast shop with an unpaid
// balance the name's first six bytes and "(未收:" amount ")".
QString summaryText(const OrderSheetData& data, const OrderSheetResultRow* currentRow);

// CCYYMMDD as YYYY/MM/DD; empty when the text is no valid date.
QString slashDateText(const QString& ccyymmdd);

}  // namespace backoffice::sales
