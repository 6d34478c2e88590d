// band_items.h: what a band of a report holds, placed in millimetres from
// the band's top-left corner: texts (a fixed label or a value read when the
// band prints), horizontal and vertical rules, and rectangles.
// Invariants: an item is drawn only inside its band's slot on the page; a
// text's width 0 means "to the band's right edge", a rule's length 0 means
// "across the band" (horizontal) or "down to the band's bottom" (vertical).
// Values and visibility are asked for at the moment the band is placed, so
// they see the current row, the page number and the running counts.
#pragma once

#include <functional>
#include <string>
#include <variant>

#include <QString>

namespace backoffice::report {

enum class TextAlignment { Left, Right, Centre };

// What a value or visibility callback may ask about the print in progress.
struct PrintContext {
  int pageNumber = 1;          // 1-based
  int masterRowsPrinted = 0;   // master rows whose detail band is behind (placed or hidden by its handler)
  int masterRowCount = 0;      // rows in the report's list
};

using TextValue = std::function<QString(const PrintContext&)>;
using ItemVisibility = std::function<bool()>;

// Line width of rules and rectangles: one pixel of the design screen.
inline constexpr double kDefaultLineWidthMm = 0.26;

struct TextItem {
  std::string name;  // the item's name in the band (tests and the page list find it by it)
  double leftMm = 0;
  double topMm = 0;
  double widthMm = 0;  // 0: to the band's right edge
  TextAlignment alignment = TextAlignment::Left;
  bool bold = false;
  int pixelSize = 0;  // 0: the report's base font size
  QString text;       // the label, when `value` is not set
  TextValue value;    // the text read when the band prints
  ItemVisibility isVisible;  // not set: always drawn
};

enum class RuleDirection { Horizontal, Vertical };

struct RuleItem {
  std::string name;
  RuleDirection direction = RuleDirection::Horizontal;
  double leftMm = 0;
  double topMm = 0;
  double lengthMm = 0;  // 0: across the band / down to its bottom
  double lineWidthMm = kDefaultLineWidthMm;
  ItemVisibility isVisible;
};

struct BoxItem {
  std::string name;
  double leftMm = 0;
  double topMm = 0;
  double widthMm = 0;
  double heightMm = 0;
  double lineWidthMm = kDefaultLineWidthMm;
  ItemVisibility isVisible;
};

using BandItem = std::variant<TextItem, RuleItem, BoxItem>;

// --- building items

inline TextItem label(std::string name, QString text, double leftMm, double topMm, bool bold = false,
                      int pixelSize = 0) {
  TextItem item;
  item.name = std::move(name);
  item.text = std::move(text);
  item.leftMm = leftMm;
  item.topMm = topMm;
  item.bold = bold;
  item.pixelSize = pixelSize;
  return item;
}

inline TextItem valueText(std::string name, TextValue value, double leftMm, double topMm, double widthMm,
                          TextAlignment alignment = TextAlignment::Left, int pixelSize = 0) {
  TextItem item;
  item.name = std::move(name);
  item.value = std::move(value);
  item.leftMm = leftMm;
  item.topMm = topMm;
  item.widthMm = widthMm;
  item.alignment = alignment;
  item.pixelSize = pixelSize;
  return item;
}

inline RuleItem horizontalRule(std::string name, double leftMm, double topMm, double lengthMm = 0) {
  return RuleItem{std::move(name), RuleDirection::Horizontal, leftMm, topMm, lengthMm, kDefaultLineWidthMm, {}};
}

inline RuleItem verticalRule(std::string name, double leftMm, double topMm, double lengthMm = 0) {
  return RuleItem{std::move(name), RuleDirection::Vertical, leftMm, topMm, lengthMm, kDefaultLineWidthMm, {}};
}

inline BoxItem box(std::string name, double leftMm, double topMm, double widthMm, double heightMm) {
  return BoxItem{std::move(name), leftMm, topMm, widthMm, heightMm, kDefaultLineWidthMm, {}};
}

}  // namespace backoffice::report
