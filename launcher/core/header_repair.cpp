// header_repair.cpp: see header_repair.h.
#include "launcher/core/header_repair.h"

#include "dbtool/record_count_repair.h"
#include "engine/file.h"
#include "launcher/core/table_file_probe.h"
#include "launcher/core/texts.h"

namespace launcher {

HeaderRepair repairTableHeader(const std::string& dataPath, const std::string& tableName) {
  HeaderRepair repair;
  // A missing data file returns the default Sound state with both texts empty.
  if (!engine::io::exists(dataPath)) return repair;
  auto checked = dbtool::checkRecordCount(dataPath, false);
  if (!checked.ok()) {
    const engine::Status& st = checked.status();
    // Only a Corruption status marks the header as Damaged. Any other failing status is reported
    // as Failed, with the engine's message on the second line.
    if (st.code() == engine::StatusCode::Corruption) {
      repair.state = HeaderRepair::State::Damaged;
      repair.error = describeTableFileState(TableFileState::NotATable) + tableName + "\n" + st.message();
    } else {
      repair.state = HeaderRepair::State::Failed;
      repair.error = cpText("資料檔記錄數修正失敗!") + tableName + "\n" + st.message();
    }
    return repair;
  }
  const dbtool::RecordCountReport& r = *checked;
  switch (r.outcome) {
    case dbtool::RecordCountCheck::Consistent:
    // Both outcomes return the untouched Sound result, with no text.
    case dbtool::RecordCountCheck::MismatchReadOnly: return repair;
    case dbtool::RecordCountCheck::MismatchInUse:
      repair.state = HeaderRepair::State::InUse;
      repair.error = describeTableFileState(TableFileState::InUse) + tableName;
      return repair;
    case dbtool::RecordCountCheck::Repaired: break;
  }
  // A repair that only raised the count and set nothing aside stays Sound and silent. For example,
  // countBefore 100 and countAfter 103 with no aside path returns Sound.
  if (r.countAfter >= r.countBefore && r.setAsidePath.empty()) return repair;

  repair.state = HeaderRepair::State::Repaired;
  if (r.countAfter < r.countBefore)
    repair.notice = describeTableFileState(TableFileState::Truncated) + tableName + "\n" + cpText("表頭記錄數 ") +
                    std::to_string(r.countBefore) + cpText(" 筆,檔案內只有 ") + std::to_string(r.countAfter) +
                    cpText(" 筆完整記錄,已修正為 ") + std::to_string(r.countAfter) + cpText(" 筆。");
  else
    repair.notice = cpText("資料檔尾端有多餘資料,已修正!") + tableName;
  // Bytes set aside are announced on a line of their own, after either the lowered-count or the
  // surplus-data message.
  if (!r.setAsidePath.empty())
    repair.notice += "\n" + cpText("最後一筆完整記錄之後的 ") + std::to_string(r.setAsideBytes) +
                     cpText(" 位元組已另存於 ") + r.setAsidePath;
  return repair;
}

}  // namespace launcher
