// legacy_exports.h: every name the library exports under its historical
// spelling, in one place. Each forwards to well-named code; new code calls the
// well-named functions, never these.
#pragma once

#include "dbtool/legacy_dates.h"
#include "dbtool/legacy_errlog.h"
#include "dbtool/legacy_numerals.h"
#include "dbtool/legacy_objects.h"
#include "dbtool/legacy_report.h"
#include "dbtool/legacy_settings.h"
#include "dbtool/legacy_state.h"
#include "dbtool/legacy_tables.h"
#include "dbtool/legacy_text.h"
#include "dbtool/legacy_tones.h"
#include "dbtool/legacy_types.h"
