// currency.h: fixed-point money with four decimals, the arithmetic the
// back-office windows compute amounts in (tables keep whole numbers).
// Invariants: the value is units / 10000 exactly; every operation that
// produces more decimals rounds to nearest, halves away from zero. Products
// are exact while the operands stay below about 9e10 (far above any amount
// the tables' six-digit fields hold).
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace backoffice::data {

class Currency {
 public:
  static constexpr std::int64_t kScale = 10000;

  constexpr Currency() = default;
  static constexpr Currency fromUnits(std::int64_t units) { return Currency(units); }
  static constexpr Currency fromInteger(std::int64_t value) { return Currency(value * kScale); }
  // Rounded to four decimals.
  static Currency fromDouble(double value);
  // "1,234.5", " -12 ", "0.25"; blanks only give zero; anything else nullopt.
  static std::optional<Currency> parse(std::string_view text);

  constexpr std::int64_t units() const { return m_units; }
  double toDouble() const { return static_cast<double>(m_units) / kScale; }
  // Whole number, halves away from zero (how the tables store amounts).
  std::int64_t roundedToInteger() const;
  // Whole number, halves to even (the required-field check's "is it zero").
  std::int64_t roundedHalfEven() const;
  // Shortest plain text: "12", "-0.5", "1234.0625".
  std::string toString() const;

  friend constexpr Currency operator+(Currency a, Currency b) { return Currency(a.m_units + b.m_units); }
  friend constexpr Currency operator-(Currency a, Currency b) { return Currency(a.m_units - b.m_units); }
  friend constexpr Currency operator-(Currency a) { return Currency(-a.m_units); }
  friend Currency operator*(Currency a, Currency b);
  Currency& operator+=(Currency other) {
    m_units += other.m_units;
    return *this;
  }
  Currency& operator-=(Currency other) {
    m_units -= other.m_units;
    return *this;
  }
  friend constexpr auto operator<=>(Currency a, Currency b) = default;

 private:
  constexpr explicit Currency(std::int64_t units) : m_units(units) {}
  std::int64_t m_units = 0;
};

}  // namespace backoffice::data
