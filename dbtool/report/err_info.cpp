// err_info.cpp: errInfo (see legacy_errlog.h). The lines for each engine
// error value are the library's fixed wording (Big5 only).
#include <cstdio>
#include <string>
#include <vector>

#include "dbtool/code_page.h"
#include "dbtool/legacy_errlog.h"
#include "dbtool/legacy_report.h"
#include "engine/status.h"

namespace {

std::string rightAligned(int code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%5d", code);
  return buf;
}

// UTF-8 wording of the lines after the title, the code included.
std::vector<std::string> explanation(int code) {
  switch (code) {
    case engine::kErrLock: return {"鎖檔錯誤!", "可能檔案被其他使用者鎖死", "-50"};
    case engine::kErrOpen: return {"開檔錯誤!", "可能FILES=?不足", "請設CONFIG.SYS之FILES=40", "-60"};
    case engine::kErrRead:
    case engine::kErrData: return {"資料檔格式有問題!", "資料檔可能已損壞", rightAligned(code)};
    case engine::kErrSeek: return {"資料搜尋錯誤!", "可能索引檔有問題", "請先進行檔案維護之重建作業,再試", "-100"};
    case engine::kErrWrite: return {"檔案寫入錯誤開檔錯誤!", "可能硬碟剩餘空間不足", "請清除不用之資料,再試", "-120"};
    case engine::kErrFieldName: return {"資料檔欄位名稱不符!", "請先進行檔案維護之更版作業,再試!", "-210"};
    case engine::kErrIndex: return {"索引檔格式有問題!", "可能索引檔已損壞!", "-310"};
    case engine::kErrTagName: return {"相關索引檔不存在!", "請先進行檔案維護之檢查,再試!", "-330"};
    case engine::kErrMemory: return {"傳統記憶體可用資源不足!", "請調整CONFIG.SYS及AUTOEXEC.BAT", "-920"};
    default: return {rightAligned(code)};
  }
}

}  // namespace

void errInfo(const char* title, int code) {
  std::fputc('\a', stdout);
  std::fflush(stdout);
  std::vector<std::string> lines;
  for (const std::string& l : explanation(code)) lines.push_back(dbtool::fromUtf8(l));
  // msg takes at most five lines after the title here; unused ones end it.
  const char* line[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  for (std::size_t i = 0; i < lines.size() && i < 5; ++i) line[i] = lines[i].c_str();
  msg(0, title != nullptr ? title : "", line[0], line[1], line[2], line[3], line[4], nullptr);
}
