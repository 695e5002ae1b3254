#pragma once

#include <compare>
#include <string>
#include <string_view>

namespace vantorel {

// An exact base-10 number, for money the service sends as text: never rounded through binary
// floating point. Held as sign, significant digits and a power of ten, so equal amounts written
// differently ("4.50", "4.5") compare equal.
class Decimal {
public:
    Decimal() = default;

    // The number at the start of `text` (optional sign, digits, "." and fraction digits, an
    // optional exponent), read without locale; characters after it are ignored. Text that does
    // not begin with a number gives 0.
    static Decimal fromLeadingNumber(std::string_view text);

    // Plain notation: "12.34", "0", "-0.5".
    std::string toString() const;
    // For display only; the nearest double.
    double toDouble() const;
    bool isZero() const { return digits_.empty(); }

    bool operator==(const Decimal&) const = default;
    // Exact order of the values, without going through a double.
    std::strong_ordering operator<=>(const Decimal& other) const;

private:
    bool negative_ = false;
    std::string digits_; // no leading or trailing zeros; empty for 0
    int exponent_ = 0;   // the value is digits_ × 10^exponent_
};

} // namespace vantorel
