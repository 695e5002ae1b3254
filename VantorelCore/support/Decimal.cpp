/*
 * Turns money text into an exact decimal, orders such values and writes them back. Reading strips
 * zeros at both ends of the digits and moves the power of ten to match, so an amount has one
 * stored form whatever its spelling. The comparison, the zero test and the printing all rest on
 * that form. The double is made from the printed text, not from the digits directly.
 */
#include "support/Decimal.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace vantorel {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Beyond this many zeros the plain form would be absurdly long; such values are written with an
// exponent instead.
constexpr int kMaxPlainZeros = 64;
// Exponents past this are no amount of money; reading stops growing them.
constexpr long kMaxExponent = 100'000;

} // namespace

// Digits on both sides of the dot go into one string, and each fraction digit lowers the exponent
// by one. "0012.50" gives "001250" with exponent -2, then "125" with exponent -1.
Decimal Decimal::fromLeadingNumber(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r'))
        ++pos;
    Decimal result;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) result.negative_ = text[pos++] == '-';

    std::string digits;
    long exponent = 0;
    bool sawDigit = false;
    for (; pos < text.size() && isDigit(text[pos]); ++pos) {
        digits += text[pos];
        sawDigit = true;
    }
    if (pos < text.size() && text[pos] == '.') {
        size_t after = pos + 1;
        for (; after < text.size() && isDigit(text[after]); ++after) {
            digits += text[after];
            --exponent;
            sawDigit = true;
        }
        // The dot is consumed once there is a digit on either side of it, so "5." and ".5" are
        // numbers while "." alone gives 0.
        if (sawDigit) pos = after;
    }
    if (!sawDigit) return Decimal();

    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        size_t after = pos + 1;
        bool negativeExponent = false;
        if (after < text.size() && (text[after] == '+' || text[after] == '-')) negativeExponent = text[after++] == '-';
        // An "e" with no digit after it is trailing text: "12em" reads as 12.
        if (after < text.size() && isDigit(text[after])) {
            long value = 0;
            // The cap is applied at every digit, so a long run of exponent digits cannot overflow.
            for (; after < text.size() && isDigit(text[after]); ++after)
                value = std::min(kMaxExponent, value * 10 + (text[after] - '0'));
            exponent += negativeExponent ? -value : value;
        }
    }

    const size_t first = digits.find_first_not_of('0');
    // A fresh value drops the sign read earlier, so "-0" equals "0" under the defaulted ==.
    if (first == std::string::npos) return Decimal();
    digits.erase(0, first);
    while (digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    result.digits_ = std::move(digits);
    // Fraction digits and stripped zeros also move the exponent, so it is bounded again before
    // narrowing to int.
    result.exponent_ = static_cast<int>(std::clamp(exponent, -2 * kMaxExponent, 2 * kMaxExponent));
    return result;
}

std::strong_ordering Decimal::operator<=>(const Decimal& other) const {
    auto sign = [](const Decimal& d) { return d.digits_.empty() ? 0 : (d.negative_ ? -1 : 1); };
    if (const auto bySign = sign(*this) <=> sign(other); bySign != 0 || sign(*this) == 0) return bySign;
    // Same sign: the place of the leading digit, then the digits themselves.
    std::strong_ordering magnitude = (static_cast<long>(digits_.size()) + exponent_) <=>
                                     (static_cast<long>(other.digits_.size()) + other.exponent_);
    // Digit count plus exponent places the leading digit: 12 gives 2 and 4.5 gives 2 - 1 = 1, so
    // 12 is larger without looking at digits. On a tie, the shorter string is read as if padded
    // with zeros.
    if (magnitude == 0) {
        const size_t length = std::max(digits_.size(), other.digits_.size());
        for (size_t i = 0; i < length && magnitude == 0; ++i) {
            const char a = i < digits_.size() ? digits_[i] : '0';
            const char b = i < other.digits_.size() ? other.digits_[i] : '0';
            magnitude = a <=> b;
        }
    }
    // Of two negative values, the one with the larger magnitude is the smaller.
    return negative_ ? 0 <=> magnitude : magnitude;
}

std::string Decimal::toString() const {
    if (digits_.empty()) return "0";
    std::string out = negative_ ? "-" : "";
    const int count = static_cast<int>(digits_.size());
    if (exponent_ >= 0) {
        if (exponent_ > kMaxPlainZeros) return out + digits_ + "e" + std::to_string(exponent_);
        return out + digits_ + std::string(exponent_, '0');
    }
    const int fraction = -exponent_;
    if (fraction > count + kMaxPlainZeros) return out + digits_ + "e" + std::to_string(exponent_);
    // Digits "5" with exponent -2 need one zero after the point: "0.05". Below, "1234" with
    // exponent -2 splits into "12" and "34".
    if (fraction >= count) return out + "0." + std::string(fraction - count, '0') + digits_;
    return out + digits_.substr(0, count - fraction) + "." + digits_.substr(count - fraction);
}

double Decimal::toDouble() const {
    const std::string text = toString();
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace vantorel
