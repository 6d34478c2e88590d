// legacy_types.h: the handle types and definition records of the exported
// interface, under their historical names.
// The handle types are the engine's own objects: a DATA4St* is an open
// engine::Table, a TAG4St* an engine::Tag, a RELATE4St* an engine::Relation.
// The library never owns them: tables belong to the engine handle that opened
// them until they are closed. EXPR4St is the library's parsed expression
// together with the table it reads.
// FIELD4INFO and TAG4INFO lists end with an entry whose name is null.
#pragma once

#include <memory>

#include "engine/expression.h"
#include "engine/relation.h"
#include "engine/table.h"

using DATA4St = engine::Table;
using TAG4St = engine::Tag;
using RELATE4St = engine::Relation;
using INDEX4St = engine::Index;
using FIELD4St = engine::Field;

// A parsed expression over one table's records.
struct EXPR4St {
  DATA4St* data = nullptr;
  std::unique_ptr<engine::expr::Expression> parsed;
};

// One field of a table to create. type is the field's type letter ('C', 'N',
// 'D', 'L', 'M', ...); nulls is non-zero for a nullable field.
struct FIELD4INFO {
  const char* name;
  short type;
  unsigned short len;
  unsigned short dec;
  unsigned short nulls;
};

// Descending flag of TAG4INFO (never renumber: callers pass the number).
inline constexpr unsigned short r4descending = 10;

// One tag of an index to create. unique is non-zero for a unique tag;
// descending is 0 or r4descending. filter may be null or empty (no filter).
struct TAG4INFO {
  const char* name;
  const char* expression;
  const char* filter;
  short unique;
  unsigned short descending;
};
