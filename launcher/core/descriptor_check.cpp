// descriptor_check.cpp: see descriptor_check.h.
#include "launcher/core/descriptor_check.h"

#include <set>

namespace launcher {

namespace {

// The three lengths make up the header length a Visual FoxPro table must have: for 3 fields it is
// 32 + 32 × 3 + 1 + 263 = 392.
constexpr int kFixedHeaderLength = 32;
constexpr int kDescriptorLength = 32;
constexpr int kVisualFoxProBacklink = 263;

// Only the version bytes 0x30, 0x31 and 0x32 count as Visual FoxPro. Every other version gets the
// wider C limit and no header-length check.
bool isVisualFoxPro(std::uint8_t version) { return version == 0x30 || version == 0x31 || version == 0x32; }

// What is wrong with one descriptor's type, width and decimals; empty when
// an xBase program could have written it.
std::string typeProblem(const engine::Field& f, bool visualFoxPro) {
  const int w = f.width();
  const int d = f.decimals();
  // widthIs holds when the width equals one of the listed values. So D passes only at width 8, and
  // M, G and P only at 4 or 10.
  const auto widthIs = [&](std::initializer_list<int> widths) {
    for (int allowed : widths)
      if (w == allowed) return true;
    return false;
  };
  switch (f.type()) {
    case 'C':
      // C allows no decimals. Width 300 passes outside Visual FoxPro files but gives "width 300,0"
      // inside them.
      if (w < 1 || w > (visualFoxPro ? 254 : 65535) || d != 0)
        return "width " + std::to_string(w) + "," + std::to_string(d);
      return {};
    case 'N':
    case 'F':
      // Decimals must stay below the width: N 5,4 passes, while N 5,5 gives "width 5,5".
      if (w < 1 || w > 20 || d >= w) return "width " + std::to_string(w) + "," + std::to_string(d);
      return {};
    case 'D': return widthIs({8}) && d == 0 ? std::string() : "width " + std::to_string(w) + "," + std::to_string(d);
    case 'L': return widthIs({1}) && d == 0 ? std::string() : "width " + std::to_string(w) + "," + std::to_string(d);
    case 'I': return widthIs({4}) && d == 0 ? std::string() : "width " + std::to_string(w) + "," + std::to_string(d);
    case 'T': return widthIs({8}) && d == 0 ? std::string() : "width " + std::to_string(w) + "," + std::to_string(d);
    case 'Y': return widthIs({8}) && d <= 4 ? std::string() : "width " + std::to_string(w) + "," + std::to_string(d);
    case 'M':
    case 'G':
    case 'P':
      return widthIs({4, 10}) && d == 0 ? std::string() : "width " + std::to_string(w) + "," + std::to_string(d);
    case 'W': return widthIs({4}) && d == 0 ? std::string() : "width " + std::to_string(w) + "," + std::to_string(d);
    case 'B':
      return widthIs({4, 8, 10}) && d <= 18 ? std::string() : "width " + std::to_string(w) + "," + std::to_string(d);
    case 'V':
    case 'Q':
      return w >= 1 && w <= 254 && d == 0 ? std::string() : "width " + std::to_string(w) + "," + std::to_string(d);
    case '0': return w >= 1 && d == 0 ? std::string() : "width " + std::to_string(w) + "," + std::to_string(d);
    default: break;
  }
  // Any other letter is damage, lower-case ones included. A printable byte is quoted ("type 'n'");
  // any other is given as its number, so byte 5 reads "type byte 5".
  const unsigned char letter = static_cast<unsigned char>(f.type());
  if (letter >= 0x20 && letter < 0x7F) return std::string("type '") + f.type() + "'";
  return "type byte " + std::to_string(letter);
}

bool hasControlByte(const std::string& name) {
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

}  // namespace

std::string descriptorDamage(engine::Table& table) {
  const bool visualFoxPro = isVisualFoxPro(table.version());
  std::set<std::string> names;
  // Fields are numbered from 1, and the first problem found ends the check, so a table reports at
  // most one damage.
  for (int i = 1; i <= table.fieldCount(); ++i) {
    const engine::Field& f = *table.field(i);
    const std::string where = "field " + std::to_string(i) + " ";
    // This is checked before the name goes into any text, so the message never carries the control
    // byte itself.
    if (hasControlByte(f.name())) return where + "name with a control byte";
    const std::string shownName = where + f.name() + ": ";
    // The set compares names exactly, letter case included. The field reported is the second one
    // that uses a name already seen.
    if (!names.insert(f.name()).second) return shownName + "name used twice";
    const std::string problem = typeProblem(f, visualFoxPro);
    if (!problem.empty()) return shownName + problem;
  }
  if (visualFoxPro) {
    // This is reached only when every descriptor passed, so a header-length report always means
    // the fields themselves looked right.
    const int expected = kFixedHeaderLength + kDescriptorLength * table.fieldCount() + 1 + kVisualFoxProBacklink;
    if (table.headerLength() != expected)
      return "header length " + std::to_string(table.headerLength()) + " does not fit " +
             std::to_string(table.fieldCount()) + " fields (" + std::to_string(expected) + ")";
  }
  return {};
}

}  // namespace launcher
