// framework_messages.h: the texts the edit framework shows, each with its
// Simplified twin where it has one (shown when the system code page is 936),
// and the translation of an error into the status-list text.
// Invariant: the Traditional wording is the one the tables' users know; a
// text without a twin shows the same wording under both code pages.
#pragma once

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

#include <QString>

namespace backoffice::data {
class DataError;
class DataField;
}  // namespace backoffice::data

namespace backoffice::framework {

struct TwoWordings {
  const char* traditional;  // UTF-8
  const char* simplified;   // UTF-8; nullptr: no twin
  QString forCodePage(int codePage) const;
};

namespace messages {
inline constexpr TwoWordings kNotAllowed{"本操作無效！", nullptr};
inline constexpr TwoWordings kMustNotBeBlank{"不可空白！", nullptr};
inline constexpr TwoWordings kNoChanges{"資料無異動。", "资料无异动。"};
inline constexpr TwoWordings kPostFailedPrefix{"過帳失敗,", "过帐失败,"};
inline constexpr TwoWordings kAlreadyExists{"資料已存在!", "资料已存在!"};
inline constexpr TwoWordings kSaved{"存檔完成ＯＫ！", "存档完成ＯＫ！"};
inline constexpr TwoWordings kFound{"查詢ＯＫ！", "查询ＯＫ！"};
inline constexpr TwoWordings kNotFound{"找不到符合條件資料", "找不到符合条件资料"};
inline constexpr TwoWordings kAbandonEditPrefix{"是否放棄增修？【", "是否放弃增修？【"};
inline constexpr TwoWordings kConfirmDelete{"是否確定刪除?", "是否确定删除?"};
inline constexpr TwoWordings kFieldZero{" 不得零!", nullptr};
inline constexpr TwoWordings kFieldBlank{" 不得空白!", nullptr};
inline constexpr TwoWordings kKeyViolation{"鍵值重覆！", nullptr};
// Data-layer refusals a user can act on; "【label】" goes before the first three.
inline constexpr TwoWordings kNotInCodePage{"含有無法儲存的字元", "含有无法储存的字元"};
inline constexpr TwoWordings kTooLong{"長度超過限制", "长度超过限制"};
inline constexpr TwoWordings kNumberTooWide{"數值超過欄位寬度", "数值超过栏位宽度"};
inline constexpr TwoWordings kInvalidValue{"輸入的資料不正確", "输入的资料不正确"};
inline constexpr TwoWordings kTooManyDecimals{"小數位數超過限制", "小数位数超过限制"};
// Typing into a number edit ("【label】" goes before each).
inline constexpr TwoWordings kNotANumber{"請輸入數字", "请输入数字"};
inline constexpr TwoWordings kWholeNumbersOnly{"只能輸入整數", "只能输入整数"};
inline constexpr TwoWordings kDecimalsAtMost{"最多%1位小數", "最多%1位小数"};
inline constexpr TwoWordings kNotANumberRestored{"不是數字，已恢復原值", "不是数字，已恢复原值"};
inline constexpr TwoWordings kLocked{"資料使用中，請稍後再試", "资料使用中，请稍后再试"};
inline constexpr TwoWordings kChangedElsewhere{"資料已被其他工作站異動或刪除", "资料已被其他工作站异动或删除"};
inline constexpr TwoWordings kStoredRecordMissing{"找不到原資料，可能已被其他工作站刪除",
                                                  "找不到原资料，可能已被其他工作站删除"};
}  // namespace messages

// An error the framework raises itself (not allowed here, key exists, a
// required field empty); its text is shown as it is.
class FrameworkError : public std::runtime_error {
 public:
  explicit FrameworkError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
  const QString& text() const { return m_text; }

 private:
  QString m_text;
};

// The display label of a field named by a data-layer error (empty: unknown).
using FieldLabelLookup = std::function<QString(const std::string& fieldName)>;

// The message of an error as raised: FrameworkError's text; for a data-layer
// refusal the user can act on (code page, width, lock, a record changed or
// gone at another station) its wording above, naming the field by its label;
// any other error's English message.
QString errorMessage(const std::exception& error, int codePage = 950, const FieldLabelLookup& labelOf = {});

// Why a text typed into a number field is refused, for the clerk: not a
// number, whole numbers only, at most n decimals, too wide; "【label】" first.
QString numberRefusalText(const data::DataField& field, const data::DataError& error, int codePage = 950);

// What the status list shows for an error that reached a user command: the
// message with the English field phrases of the data layer put into Chinese
// ("Field" 欄位, "must have a value" and "value required" 不可空白).
QString statusTextOfError(const std::exception& error, int codePage = 950, const FieldLabelLookup& labelOf = {});

}  // namespace backoffice::framework
