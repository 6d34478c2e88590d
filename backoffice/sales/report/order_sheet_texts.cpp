// order_sheet_texts.cpp: see order_sheet_texts.h.
#include "backoffice/sales/report/order_sheet_texts.h"

#include <QDate>

#include "backoffice/report/report_pictures.h"

namespace backoffice::sales {

namespace {

constexpr unsigned char kFirstLeadByte = 0x81;
const QString kPaidOnDeliveryCode = QStringLiteral("1");

}  // namespace

// Each step moves past one character of one or two bytes, and the walk stops before a step would
// pass maxBytes. Example: "AB" followed by a two-byte character, with maxBytes 3: it stops after
// "AB" at 2, because the next step would reach 4.
std::string leadingBytesOnCharacterBoundary(std::string_view bytes, std::size_t maxBytes) {
  std::size_t end = 0;
  while (end < bytes.size()) {
    // A lead byte in the last position has no second byte, so it advances by one.
    const bool twoByte = static_cast<unsigned char>(bytes[end]) >= kFirstLeadByte && end + 1 < bytes.size();
    const std::size_t next = end + (twoByte ? 2 : 1);
    if (next > maxBytes) break;
    end = next;
  }
  return std::string(bytes.substr(0, end));
}

QString toastProcessingText(const OrderSheetResultRow& row) {
  const struct {
    int count;
    const char16_t* name;
  } cuts[] = {{row.toastThick, u" 厚片 "},
              {row.toastCrustCut, u" 切邊 "},
              {row.toastPlain, u" 普通 "},
              {row.toastWholeWheat, u" 全麥 "}};
  QString text;
  for (const auto& cut : cuts)
    if (cut.count != 0) text += QString::number(cut.count) + QString::fromUtf16(cut.name);
  return text;
}

QString summaryText(const OrderSheetData& data, const OrderSheetResultRow* currentRow) {
  // When there is no current row, the text is 總計.
  const bool paid = currentRow != nullptr && currentRow->paidOnDelivery == kPaidOnDeliveryCode;
  QString text = paid ? QStringLiteral("現收：") : QStringLiteral("總計：");
  // The full name is shown for breakfast shops and for any order with no unpaid balance; only a
  // non-breakfast shop with a balance gets the cut name and the amount.
  if (data.breakfastShop || data.unpaid == data::Currency()) return text + data.customerName;
  return text + data.customerNameFirstSixBytes + QStringLiteral("(未收:") +
         report::amountText(data.unpaid).trimmed() + QStringLiteral(")");
}

QString slashDateText(const QString& ccyymmdd) {
  // Blanks are trimmed before parsing; anything that is not a real yyyyMMdd date gives an empty
  // text.
  const QDate date = QDate::fromString(ccyymmdd.trimmed(), QStringLiteral("yyyyMMdd"));
  return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

}  // namespace backoffice::sales
