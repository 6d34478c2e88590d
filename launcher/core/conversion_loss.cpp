// conversion_loss.cpp: see conversion_loss.h.
#include "launcher/core/conversion_loss.h"

#include "dbtool/text/double_byte.h"
#include "dbtool/text/fixed_width.h"
#include "launcher/core/texts.h"

namespace launcher {

namespace {

bool hasStars(std::string_view raw) { return raw.find('*') != std::string_view::npos; }

bool isNumeric(char type) { return type == 'N' || type == 'F'; }

// Field types whose bytes the engine moves as they are into a text field.
bool movesAsText(char type) { return type == 'C' || isNumeric(type) || type == 'D' || type == 'L'; }

std::string trimmed(std::string_view raw) {
  return std::string(dbtool::text::withoutLeadingBlanks(dbtool::text::withoutTrailingBlanks(raw)));
}

// A number as a text field of an older layout holds it: a sign, digits, one
// point.
bool isNumberText(std::string_view text) {
  std::size_t i = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      digits = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

}  // namespace

bool conversionMayLose(const engine::Field& to, const engine::Field& from) {
  return to.type() != from.type() || to.width() < from.width() || to.decimals() != from.decimals();
}

std::string conversionLoss(const engine::Field& to, const engine::Field& from, const engine::Status& assigned) {
  if (!assigned.ok())
    return cpText("資料無法轉換為 ") + std::string(1, to.type()) + cpText(" 型態: ") + trimmed(from.raw());
  if (to.isMemo() || from.isMemo()) return {};
  const std::string_view value = to.raw();
  const auto width = static_cast<std::size_t>(to.width());
  if (to.type() == 'C') {
    if (!movesAsText(from.type())) {
      // Other types arrive as a formatted number, "*"s when it is too wide.
      if (hasStars(value))
        return cpText("數值 ") + trimmed(from.str()) + cpText(" 超過欄位寬度 ") + std::to_string(width);
      return {};
    }
    const std::string_view source = from.raw();
    if (source.size() <= width || dbtool::text::isBlank(source.substr(width))) return {};
    if (from.type() != 'C') return cpText("資料 ") + trimmed(source) + cpText(" 超過欄位寬度 ") + std::to_string(width);
    if (dbtool::text::wholeCharacterLength(source, width) != width)
      return cpText("文字 ") + trimmed(source) + cpText(" 會在中文字中間截斷");
    return {};
  }
  if (isNumeric(to.type()) && hasStars(value) && !hasStars(from.raw()))
    return cpText("數值 ") + trimmed(from.raw()) + cpText(" 超過欄位寬度 ") + std::to_string(width);
  // A text that is no number would arrive as 0.
  if (isNumeric(to.type()) && from.type() == 'C' && !trimmed(from.raw()).empty() && !isNumberText(trimmed(from.raw())))
    return cpText("文字 ") + trimmed(from.raw()) + cpText(" 不是數值");
  return {};
}

}  // namespace launcher
