// legacy_state.h: table state save and restore (ObjStru), temporary files
// and tables (TmpMak, mk_temp), indexed list access (LIST0) and file copy
// (copy2) under their exported names.
#pragma once

#include "dbtool/state/list0.h"
#include "dbtool/state/obj_stru.h"
#include "dbtool/state/tmp_mak.h"

// Draws a fresh 8-character name in the current directory and claims it by
// creating the empty file of that name (see temporary_names.h; the caller
// removes it). The prefix is "##" for prefixLength -1, none for 0, else the
// first prefixLength characters already in the buffer. The name is written
// into `buffer`, which must hold 9 bytes; returns the buffer, or null after
// 100 draws.
char* mk_temp(char* buffer, int prefixLength);
// Copies a file: 0 copied, 1 failed (missing source, a file that could not
// be opened, or a copy onto itself, which also reports the internal fault
// "strcmp(src_file,tar_file)==0" when the names are equal).
int copy2(const char* sourceFile, const char* targetFile);
