// framework_messages.cpp: choosing a wording and translating errors.
#include "backoffice/shell/framework/framework_messages.h"

#include "backoffice/data/data_error.h"

namespace backoffice::framework {

QString TwoWordings::forCodePage(int codePage) const {
  return QString::fromUtf8(codePage == 936 && simplified != nullptr ? simplified : traditional);
}

QString errorMessage(const std::exception& error, int codePage, const FieldLabelLookup& labelOf) {
  if (auto* own = dynamic_cast<const FrameworkError*>(&error)) return own->text();
  if (auto* data = dynamic_cast<const data::DataError*>(&error)) {
    QString label = labelOf ? labelOf(data->fieldName()) : QString();
    if (label.isEmpty()) label = QString::fromStdString(data->fieldName());
    const QString field = QStringLiteral("【") + label + QStringLiteral("】");
    switch (data->kind()) {
      case data::DataErrorKind::NotInCodePage:
        return field + messages::kNotInCodePage.forCodePage(codePage);
      case data::DataErrorKind::FieldTooLong:
        return field + messages::kTooLong.forCodePage(codePage);
      case data::DataErrorKind::NumberTooWide:
        return field + messages::kNumberTooWide.forCodePage(codePage);
      case data::DataErrorKind::Locked:
        return messages::kLocked.forCodePage(codePage);
      case data::DataErrorKind::RecordChanged:
        return messages::kChangedElsewhere.forCodePage(codePage);
      case data::DataErrorKind::RecordNotFound:
        return messages::kStoredRecordMissing.forCodePage(codePage);
      default:
        break;
    }
  }
  return QString::fromUtf8(error.what());
}

QString statusTextOfError(const std::exception& error, int codePage, const FieldLabelLookup& labelOf) {
  // The data layer raises no key violation of its own: a duplicate key is
  // found by the save sequence before anything is written, so the "鍵值重覆！"
  // text is never chosen here (it stays available as kKeyViolation).
  QString text = errorMessage(error, codePage, labelOf);
  text.replace(QStringLiteral("Field"), QStringLiteral("欄位"), Qt::CaseSensitive);
  text.replace(QStringLiteral("must have a value"), QStringLiteral("不可空白"), Qt::CaseSensitive);
  text.replace(QStringLiteral("value required"), QStringLiteral("不可空白"), Qt::CaseSensitive);
  return text;
}

}  // namespace backoffice::framework
