// aggregate.cpp: see aggregate.h.
#include "backoffice/data/aggregate.h"

#include "backoffice/data/client_dataset.h"
#include "backoffice/data/row_store.h"

namespace backoffice::data {

// Scans every row of the store on each call; the result is null when the dataset is inactive, has
// no store or lacks the field. Null values are skipped and not counted.
FieldValue Aggregate::value() const {
  const ClientDataSet& ds = *m_dataSet;
  if (!ds.isActive() || !ds.m_store) return FieldValue();
  const DataField* field = ds.findField(m_fieldName);
  if (field == nullptr) return FieldValue();
  const auto index = static_cast<std::size_t>(field->index());
  const FieldType type = field->type();

  FieldValue best;
  Currency sum;
  std::int64_t count = 0;
  // Orders by the field's type: strings as text, dates as dates, anything else through its
  // currency value, so integers 9 and 10 compare numerically.
  auto less = [&](const FieldValue& a, const FieldValue& b) {
    switch (type) {
      case FieldType::String:
        return a.toString() < b.toString();
      case FieldType::Date:
        return a.toDate() < b.toDate();
      default:
        return a.toCurrency() < b.toCurrency();
    }
  };
  for (const Row& row : ds.m_store->rows) {
    const FieldValue& v = row.values[index];
    if (v.isNull()) continue;
    ++count;
    switch (m_kind) {
      case AggregateKind::Sum:
        sum += v.toCurrency();
        break;
      case AggregateKind::Max:
        // The first non-null value seeds best; since less is strict, ties keep the earlier row.
        if (best.isNull() || less(best, v)) best = v;
        break;
      case AggregateKind::Min:
        if (best.isNull() || less(v, best)) best = v;
        break;
      case AggregateKind::Count:
        break;
    }
  }
  switch (m_kind) {
    case AggregateKind::Count:
      // Count is never null: over no rows or only nulls it is 0.
      return FieldValue::integer(count);
    case AggregateKind::Sum:
      // A sum of no values is null; an integer field's exact currency sum comes back as an
      // integer.
      if (count == 0) return FieldValue();
      return type == FieldType::Integer ? FieldValue::integer(sum.roundedToInteger()) : FieldValue::currency(sum);
    default:
      return best;
  }
}

}  // namespace backoffice::data
