// check_procedures.h: the table check procedures under their exported
// names, one per table of the schema. Each runs TableCheck (table_check.h)
// for its table, reporting its opens from its own source unit and lines
// (".\chk_add" 48/53, ".\chk_aut" 47/52, ".\chk_drv" 47/52, ".\chk_glo" 61/66,
// ".\chk_prd" 50/55, ".\chk_sah" 58/63, ".\chk_sal" 58/63, ".\chk_sys" 54/59,
// ".\chk_vnd" 55/60; the standing orders' ".\chk_sth" 52/57, ".\chk_stl" 56/61).
// mode: kCheckOnly (0) or kKeepOpen (1); result 0 or -1 (see TableCheck::run).
// They work on the current directory: the caller changes to the data
// directory (or, for a template, to the maintenance TEMP directory) first.
#pragma once

#include "launcher/core/check_host.h"

namespace launcher {

int chk_add(int mode, CheckHost& host);
int chk_aut(int mode, CheckHost& host);
int chk_drv(int mode, CheckHost& host);
int chk_glo(int mode, CheckHost& host);
int chk_prd(int mode, CheckHost& host);
int chk_sah(int mode, CheckHost& host);
int chk_sal(int mode, CheckHost& host);
int chk_sth(int mode, CheckHost& host);
int chk_stl(int mode, CheckHost& host);
int chk_sys(int mode, CheckHost& host);
int chk_vnd(int mode, CheckHost& host);

using CheckProcedure = int (*)(int mode, CheckHost& host);

}  // namespace launcher
