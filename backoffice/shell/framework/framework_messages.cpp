// framework_messages.cpp: choosing a wording and translating errors.
#include "backoffice/shell/framework/framework_messages.h"

#include "backoffice/data/data_error.h"
#include "backoffice/data/data_field.h"

namespace backoffice::framework {

// The Simplified wording is used only when the code page is 936 and a twin exists; otherwise the
// Traditional one, both decoded from UTF-8.
QString TwoWordings::forCodePage(int codePage) const {
  return QString::fromUtf8(codePage == 936 && simplified != nullptr ? simplified : traditional);
}

// FrameworkError is tested first and shown as it is; then data-layer errors; anything else falls
// through to its own message.
QString errorMessage(const std::exception& error, int codePage, const FieldLabelLookup& labelOf) {
  if (auto* own = dynamic_cast<const FrameworkError*>(&error)) return own->text();
  if (auto* data = dynamic_cast<const data::DataError*>(&error)) {
    // The label comes from the lookup when one is given; a missing lookup or an empty answer falls
    // back to the raw field name.
    QString label = labelOf ? labelOf(data->fieldName()) : QString();
    if (label.isEmpty()) label = QString::fromStdString(data->fieldName());
    const QString field = QStringLiteral("【") + label + QStringLiteral("】");
    // The first five kinds put the bracketed label before the wording; locked, changed, duplicate
    // and missing records do not name a field; any other kind breaks out to the English message.
    switch (data->kind()) {
      case data::DataErrorKind::NotInCodePage:
        return field + messages::kNotInCodePage.forCodePage(codePage);
      case data::DataErrorKind::FieldTooLong:
        return field + messages::kTooLong.forCodePage(codePage);
      case data::DataErrorKind::NumberTooWide:
        return field + messages::kNumberTooWide.forCodePage(codePage);
      case data::DataErrorKind::InvalidValue:
        return field + messages::kInvalidValue.forCodePage(codePage);
      case data::DataErrorKind::TooManyDecimals:
        return field + messages::kTooManyDecimals.forCodePage(codePage);
      case data::DataErrorKind::Locked:
        return messages::kLocked.forCodePage(codePage);
      case data::DataErrorKind::RecordChanged:
        return messages::kChangedElsewhere.forCodePage(codePage);
      case data::DataErrorKind::DuplicateKey:
        return messages::kAlreadyExists.forCodePage(codePage);
      case data::DataErrorKind::RecordNotFound:
        return messages::kStoredRecordMissing.forCodePage(codePage);
      default:
        break;
    }
  }
  return QString::fromUtf8(error.what());
}

QString numberRefusalText(const data::DataField& field, const data::DataError& error, int codePage) {
  const QString label = QStringLiteral("【") + field.displayLabel() + QStringLiteral("】");
  switch (error.kind()) {
    case data::DataErrorKind::InvalidValue:
      return label + messages::kNotANumber.forCodePage(codePage);
    case data::DataErrorKind::TooManyDecimals: {
      // An integer field keeps 0 decimals whatever its definition says: a currency field with
      // numberDecimals 2 gets the at-most wording with %1 filled by 2, while 0 gives the
      // whole-numbers wording.
      const int kept = field.type() == data::FieldType::Integer ? 0 : field.def().numberDecimals;
      if (kept <= 0) return label + messages::kWholeNumbersOnly.forCodePage(codePage);
      return label + messages::kDecimalsAtMost.forCodePage(codePage).arg(kept);
    }
    default:
      // Other kinds go through errorMessage with a lookup that answers this field's label for any
      // name the error carries.
      return errorMessage(error, codePage, [&](const std::string&) { return field.displayLabel(); });
  }
}

QString statusTextOfError(const std::exception& error, int codePage, const FieldLabelLookup& labelOf) {
  // A key stored twice is refused by the apply with the duplicate-check's
  // own wording ("資料已存在!"), so "鍵值重覆！" is never chosen here (it
  // stays available as kKeyViolation).
  QString text = errorMessage(error, codePage, labelOf);
  // Each replacement is literal and case-sensitive and touches every occurrence in the text, the
  // framework's own messages included.
  text.replace(QStringLiteral("Field"), QStringLiteral("欄位"), Qt::CaseSensitive);
  text.replace(QStringLiteral("must have a value"), QStringLiteral("不可空白"), Qt::CaseSensitive);
  text.replace(QStringLiteral("value required"), QStringLiteral("不可空白"), Qt::CaseSensitive);
  return text;
}

}  // namespace backoffice::framework
