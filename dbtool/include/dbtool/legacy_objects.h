// legacy_objects.h: the engine object layer under its exported class names:
// Code4 (engine handle), Data4 (table), Field4 / Field4memo (fields),
// Field4info / Tag4info (definition lists), Index4 / Tag4 (indexes),
// Relate4 / Relate4set / Relate4iterator (relations), Expr4 (expressions),
// Date4 and the Str4 family (engine strings), File4 / File4seqRead /
// File4seqWrite (low-level files), List4 / Single4 / Single4distant (lists),
// Sort4 and Mem4. Each forwards to the project's engine.
#pragma once

#include "dbtool/legacy_types.h"
#include "dbtool/objects/code4.h"
#include "dbtool/objects/data4.h"
#include "dbtool/objects/date4.h"
#include "dbtool/objects/expr4.h"
#include "dbtool/objects/field4.h"
#include "dbtool/objects/field4info.h"
#include "dbtool/objects/file4.h"
#include "dbtool/objects/index4.h"
#include "dbtool/objects/list4.h"
#include "dbtool/objects/relate4.h"
#include "dbtool/objects/sort4.h"
#include "dbtool/objects/str4.h"
#include "dbtool/objects/tag4.h"
