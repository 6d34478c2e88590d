// legacy_exports.h: every name the library exports under its historical
// spelling, in one place. Each forwards to well-named code; new code calls the
// well-named functions, never these.
#pragma once

#include "dbtool/legacy_report.h"
#include "dbtool/legacy_settings.h"
