// globals.cpp: storage of the exported settings (see legacy_settings.h) with
// their initial contents at load time.
#include "dbtool/legacy_settings.h"

char cur_file[100] = "  ";
unsigned cur_line = 0;
char cpp_file[100] = "  ";
char cur_id[8] = "  ";
char comp_str[100] = "  ";
char cus_str[100] = "  ";
char acnvm_ihaq[16] = "  ";
char default_dir[260] = "  ";
char current_dir[260] = "  ";
char main_path[260] = "  ";
char server_dir[260] = "  ";
char tmpfile_dir[260] = "  ";
char errlog1_dir[260] = "  ";
char compiler_day[12] = "        ";
char version_no[24] = "  ";
char private_no[24] = "  ";
char debug_info[104] = " ";
char homepage_addr[100] = " ";
char s4server_id[32] = " ";
char c4client_user[32] = "PUBLIC";
// The file-area password's built-in default; the launcher replaces it from its
// configuration at start-up. Never logged or shown.
char c4client_pwd[36] = "6185";
