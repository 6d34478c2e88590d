// aggregate.h: an aggregate over one field of a client dataset's rows
// (MAX(SEQ_NO), SUM(S_SUM)): always the value of the rows as posted, taken
// when asked, so it can never be out of date.
// Invariants: null over no rows (or only null values); SUM of integers and
// currency is exact; MAX/MIN compare like values of the field's type.
#pragma once

#include <string>

#include "backoffice/data/field_value.h"

namespace backoffice::data {

class ClientDataSet;

enum class AggregateKind { Sum, Max, Min, Count };

class Aggregate {
 public:
  Aggregate(const ClientDataSet& dataSet, std::string name, AggregateKind kind, std::string fieldName)
      : m_dataSet(&dataSet), m_name(std::move(name)), m_kind(kind), m_fieldName(std::move(fieldName)) {}

  const std::string& name() const { return m_name; }
  AggregateKind kind() const { return m_kind; }
  const std::string& fieldName() const { return m_fieldName; }

  FieldValue value() const;
  QString text() const { return value().toString(); }

 private:
  const ClientDataSet* m_dataSet;
  std::string m_name;
  AggregateKind m_kind;
  std::string m_fieldName;
};

}  // namespace backoffice::data
