// legacy_settings.h: the library's exported settings: text buffers shared by
// the library and the programs using it (directories, identification texts,
// the reporting context), filled with defaults by prc_init1.
// Capacities include the terminator; a buffer counts as unset while its first
// two characters are blanks. Writers keep within the capacities (copy with
// u4ncpy1 or snprintf, never strcpy).
#pragma once

extern char cur_file[100];
extern unsigned cur_line;
extern char cpp_file[100];
extern char cur_id[8];
extern char comp_str[100];
extern char cus_str[100];
extern char acnvm_ihaq[16];
extern char default_dir[260];
extern char current_dir[260];
extern char main_path[260];
extern char server_dir[260];
extern char tmpfile_dir[260];
extern char errlog1_dir[260];
extern char compiler_day[12];
extern char version_no[24];
extern char private_no[24];
extern char debug_info[104];
extern char homepage_addr[100];
extern char s4server_id[32];
extern char c4client_user[32];
extern char c4client_pwd[36];

// Start-up: gives every unset setting its default, resets the reporting
// context and checks the clock against the library's build date. The
// launcher puts its configured secrets in place with
// dbtool::applyConfiguredSecrets (startup_settings.h).
void prc_init1(const char* sourceFile, unsigned line);
