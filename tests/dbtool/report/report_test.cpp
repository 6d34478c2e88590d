// report_test.cpp: errInfo's explanation of engine error values, the
// ERR_LOG1 table, and the fault report's second call ending the program.
#include <filesystem>

#include "dbtool/code_page.h"
#include "dbtool/error_log_table.h"
#include "dbtool/library_fixture.h"

namespace {

using dbtooltest::LibraryTest;

// Each case expects a title line, then the explanation, then the code. -70 and -200 share one text
// and show the code right-aligned in five places. Codes with no text (-1, 12345) are padded the
// same way, while the other codes show the code unpadded.
TEST_F(LibraryTest, ErrInfoExplainsEachEngineErrorValue) {
  const struct {
    int code;
    const char* lines;  // after the title, UTF-8
  } cases[] = {
      {-50, "鎖檔錯誤!\n可能檔案被其他使用者鎖死\n-50\n"},
      {-60, "開檔錯誤!\n可能FILES=?不足\n請設CONFIG.SYS之FILES=40\n-60\n"},
      {-70, "資料檔格式有問題!\n資料檔可能已損壞\n  -70\n"},
      {-200, "資料檔格式有問題!\n資料檔可能已損壞\n -200\n"},
      {-100, "資料搜尋錯誤!\n可能索引檔有問題\n請先進行檔案維護之重建作業,再試\n-100\n"},
      {-120, "檔案寫入錯誤開檔錯誤!\n可能硬碟剩餘空間不足\n請清除不用之資料,再試\n-120\n"},
      {-210, "資料檔欄位名稱不符!\n請先進行檔案維護之更版作業,再試!\n-210\n"},
      {-310, "索引檔格式有問題!\n可能索引檔已損壞!\n-310\n"},
      {-330, "相關索引檔不存在!\n請先進行檔案維護之檢查,再試!\n-330\n"},
      {-920, "傳統記憶體可用資源不足!\n請調整CONFIG.SYS及AUTOEXEC.BAT\n-920\n"},
      {-1, "   -1\n"},
      {12345, "12345\n"},
  };
  for (int codePage : {950, 936}) {
    dbtool::setActiveCodePage(codePage);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(codePage) + " " + std::to_string(c.code));
      box.clear();
      // The title is passed in the active code page's encoding, while the box text is compared in
      // UTF-8.
      const std::string title = dbtool::fromUtf8("開啟客戶檔");
      errInfo(title.c_str(), c.code);
      ASSERT_EQ(box.shown().size(), 1u);
      EXPECT_EQ(box.shown()[0].kind, dbtool::BoxKind::Exclamation);
      // No simplified twin: the same wording in either code page.
      EXPECT_EQ(box.shown()[0].text, std::string("開啟客戶檔\n") + c.lines);
    }
  }
  // The code page goes back to 0 so later tests do not inherit 936.
  dbtool::setActiveCodePage(0);
}

TEST_F(LibraryTest, ErrorLogTableIsCreatedWithItsColumnsAndReopened) {
  code.setAutoOpen(1);
  code.setSafety(0);
  ERR_LOG1 log;
  ASSERT_EQ(log.open(code), 0);
  // The fixture made the temporary directory current, so the created table file appears there.
  EXPECT_TRUE(std::filesystem::exists(dir.file("ERR_LOG1.dbf")));
  ASSERT_TRUE(log.table.isValid());
  // The 14 columns follow errorLogColumns order, and only the second is a date ('D').
  ASSERT_EQ(log.table.numFields(), 14);
  const auto& columns = dbtool::errorLogColumns();
  for (int i = 1; i <= 14; ++i) {
    const engine::Field* f = log.table.field(i);
    EXPECT_EQ(f->name(), columns[static_cast<std::size_t>(i - 1)].name);
    EXPECT_EQ(f->type(), i == 2 ? 'D' : 'C');
  }
  // Opening the log leaves autoOpen and safety as they were set, with errOpen at 1.
  EXPECT_EQ(code.autoOpen(), 1);
  EXPECT_EQ(code.safety(), 0);
  EXPECT_EQ(code.errOpen(), 1);

  ASSERT_EQ(log.table.appendStart(), 0);
  log.table.blank();
  log.sysId.assign("QMT");
  log.errDay.assign("20240131");
  log.debugInfo.assign("seek(A1)");
  ASSERT_EQ(log.table.append(), 0);
  // Everything is closed, so the second ERR_LOG1 must open the file again from disk.
  ASSERT_EQ(code.closeAll(), 0);

  ERR_LOG1 again;
  ASSERT_EQ(again.open(code), 0);
  ASSERT_EQ(again.table.recCount(), 1) << "the existing log is opened, never re-created";
  ASSERT_EQ(again.table.top(), 0);
  EXPECT_EQ(dbtooltest::trimmed(again.sysId.text()), "QMT");
  EXPECT_EQ(again.errDay.text(), "20240131");
  EXPECT_EQ(dbtooltest::trimmed(again.debugInfo.text()), "seek(A1)");
}

TEST_F(LibraryTest, SecondFaultEndsTheProgramThroughTheExitHook) {
  // cur_id is made empty for the first report.
  std::snprintf(cur_id, sizeof cur_id, "%s", "");
  EXPECT_EQ(u0error(-999, "first"), 0);
  ASSERT_EQ(box.shown().size(), 1u);
  EXPECT_NE(box.shown()[0].text.find("來源ＩＤ :\n"), std::string::npos) << "an empty id leaves the label alone";
  int exitCode = 0;
  try {
    // The fixture's exit hook throws FatalExit, so the second call ends here instead of ending the
    // test program.
    u0error(-999, "second");
    ADD_FAILURE() << "the second fault returned";
  } catch (const dbtooltest::FatalExit& e) {
    exitCode = e.exitCode;
  }
  EXPECT_NE(exitCode, 0);
  ASSERT_EQ(box.shown().size(), 2u);
  // The second box is marked fatal and holds only the closing request.
  EXPECT_TRUE(box.shown()[1].fatal);
  EXPECT_EQ(box.shown()[1].text, "請將之前錯誤訊息，告知設計人員。") << "no second report";
}

}  // namespace
