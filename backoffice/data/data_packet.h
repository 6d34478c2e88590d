// data_packet.h: the rows a provider hands to a client dataset: field
// definitions and values, each row with the rows of its nested datasets.
// Invariants: every row has one value per field (DataSet fields null) and
// one list of nested rows per DataSet field, in field order; nested rows
// follow the nested field definitions of their DataSet field.
#pragma once

#include <vector>

#include "backoffice/data/field_def.h"

namespace backoffice::data {

struct PacketRow {
  std::vector<FieldValue> values;
  std::vector<std::vector<PacketRow>> nested;
};

struct DataPacket {
  std::vector<FieldDef> fields;
  std::vector<PacketRow> rows;
  int codePage = 0;  // the code page string values must fit when stored; 0 = none
};

}  // namespace backoffice::data
