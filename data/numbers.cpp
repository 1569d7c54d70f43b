/*
 * Implements the fixed-point Decimal, which stores an amount as an int64 count of 10^-4 units, and
 * its text forms. Text reaches a Decimal through tryParse, which builds the value digit by digit
 * in 128-bit arithmetic with one spare decimal so it can round half away from zero; parse and
 * decimalFromScaled both go through it. Values go back to text through roundedUnits, toFixed and
 * toString, while scaledToText and floatToText15 turn database integers with a scale, and doubles,
 * into the text the rest of the program shows.
 */
#include "data/numbers.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace tcese {
namespace {

[[noreturn]] void notANumber(std::string_view text) {
    // The message quotes the text exactly as the caller passed it, before any trimming.
    throw NumberError("'" + std::string(text) + "' não é um valor numérico válido");
}

// Integer division rounding half away from zero; d must be positive. Example: 25/10 gives q 2 and
// remainder 5, and 2*5 >= 10 lifts it to 3; -25/10 gives -3.
std::int64_t roundDiv(std::int64_t v, std::int64_t d) {
    // Half away from zero.
    std::int64_t q = v / d;
    std::int64_t r = v % d;
    // C++ division truncates toward zero, so the remainder carries v's sign; only its magnitude
    // decides the rounding.
    if (r < 0) r = -r;
    if (2 * r >= d) q += (v < 0 ? -1 : 1);
    return q;
}

}  // namespace

Decimal Decimal::fromInt(std::int64_t v) {
    // Checked against max/kOne first so that v * kOne cannot overflow; 922337203685477 is the
    // largest whole number accepted.
    if (v > std::numeric_limits<std::int64_t>::max() / kOne || v < std::numeric_limits<std::int64_t>::min() / kOne)
        throw NumberError(std::to_string(v) + " está fora da faixa de valores");
    return fromScaled(v * kOne);
}

std::optional<Decimal> Decimal::tryParse(std::string_view t) {
    std::size_t i = 0, n = t.size();
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < n && isBlank(t[i])) ++i;
    while (n > i && isBlank(t[n - 1])) --n;
    // Empty or all-blank text is not a number, so it yields nullopt rather than zero.
    if (i == n) return std::nullopt;
    bool neg = false;
    if (t[i] == '+' || t[i] == '-') {
        neg = t[i] == '-';
        ++i;
    }
    // Collect significant digits as text, remember where the point was.
    std::string digits;
    int pointPos = -1;
    bool anyDigit = false;
    for (; i < n; ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
            anyDigit = true;
        } else if ((c == '.' || c == ',') && pointPos < 0) {
            // Only the first '.' or ',' counts as the point; a second one ends the digit loop, and
            // the text is then rejected because not all of it was read.
            pointPos = static_cast<int>(digits.size());
        } else {
            break;
        }
    }
    if (!anyDigit) return std::nullopt;
    long exponent = 0;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool eneg = false;
        if (i < n && (t[i] == '+' || t[i] == '-')) {
            eneg = t[i] == '-';
            ++i;
        }
        if (i == n) return std::nullopt;
        for (; i < n; ++i) {
            if (t[i] < '0' || t[i] > '9') return std::nullopt;
            exponent = exponent * 10 + (t[i] - '0');
            // The exponent is capped at 400, which keeps it well inside a long while digits are
            // added.
            if (exponent > 400) return std::nullopt;
        }
        if (eneg) exponent = -exponent;
    }
    if (i != n) return std::nullopt;
    if (pointPos < 0) pointPos = static_cast<int>(digits.size());
    // value = 0.digits... : integer part = digits[0, pointPos + exponent)
    long intLen = pointPos + exponent;
    // Strip leading zeros to keep the arithmetic small.
    std::size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0' && static_cast<long>(lead) < intLen) ++lead;
    // Only zeros of the integer part are dropped (lead < intLen), so decimals keep their position:
    // '007.5' has digits 0075 and intLen 3, and becomes digits 75 with intLen 1.
    digits.erase(0, lead);
    intLen -= static_cast<long>(lead);
    // Units of 10^-5: one digit more than kept, for rounding.
    if (intLen > 20) return std::nullopt;
    // acc takes intLen integer digits plus five decimals, reading missing digits as 0, so it is
    // the magnitude times 10^5, truncated. Example: '12,345' has digits 12345 and intLen 2, giving
    // acc 1234500. A negative intLen stands for zeros implied by the exponent: '1E-3' gives intLen
    // -2 and acc 100. At most 25 digits fit in __int128.
    __int128 acc = 0;
    for (long k = 0; k <= intLen + kScale; ++k)
        acc = acc * 10 + (k < static_cast<long>(digits.size()) ? digits[static_cast<std::size_t>(k)] - '0' : 0);
    // Round the last digit away from zero.
    __int128 units = acc / 10;
    // The fifth decimal rounds the magnitude and the sign comes afterwards, which makes it half
    // away from zero: 1234500 gives 123450 units (12.345); '-1,23456' gives acc 123456, then 12346
    // units, then -1.2346.
    if (acc % 10 >= 5) units += 1;
    // Magnitudes beyond int64 are rejected rather than wrapped, so parse reports out-of-range text
    // as not a number.
    if (units > std::numeric_limits<std::int64_t>::max()) return std::nullopt;
    auto v = static_cast<std::int64_t>(units);
    return fromScaled(neg ? -v : v);
}

Decimal Decimal::parse(std::string_view text) {
    auto d = tryParse(text);
    if (!d) notANumber(text);
    return *d;
}

std::int64_t Decimal::roundedUnits(int decimals) const {
    // At four or more decimals only a scale-up is needed. Below four the units are divided and
    // rounded: 12345 units (1.2345) to 2 decimals is roundDiv(12345, 100) = 123, while 12350 gives
    // 124.
    if (decimals >= kScale) return units_ * kPow10[decimals - kScale];
    return roundDiv(units_, kPow10[kScale - decimals]);
}

std::string Decimal::toFixed(int decimals) const {
    const std::int64_t u = roundedUnits(decimals);
    const bool neg = u < 0;
    // The magnitude is taken as -(u+1)+1 in unsigned arithmetic so that INT64_MIN does not
    // overflow on negation.
    const std::uint64_t a = neg ? static_cast<std::uint64_t>(-(u + 1)) + 1 : static_cast<std::uint64_t>(u);
    const auto p = static_cast<std::uint64_t>(kPow10[decimals]);
    std::string s = std::to_string(a / p);
    if (decimals > 0) {
        std::string frac = std::to_string(a % p);
        // The remainder is left-padded to `decimals` digits: -0.05 at 2 decimals is u = -5, a/p =
        // 0 and a%p = 5, giving '0.05' and then '-0.05'.
        s += "." + std::string(static_cast<std::size_t>(decimals) - frac.size(), '0') + frac;
    }
    return neg ? "-" + s : s;
}

std::string Decimal::toString() const {
    // toFixed(4) always contains a point, so stripping trailing zeros stops there or at a nonzero
    // decimal: '100.0000' becomes '100.' and then '100'.
    std::string s = toFixed(kScale);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

Decimal Decimal::operator+(Decimal o) const {
    std::int64_t r;
    // Overflow throws instead of wrapping, so a sum is either exact or an error.
    if (__builtin_add_overflow(units_, o.units_, &r)) throw NumberError("estouro na soma de valores");
    return fromScaled(r);
}
Decimal Decimal::operator-(Decimal o) const {
    std::int64_t r;
    if (__builtin_sub_overflow(units_, o.units_, &r)) throw NumberError("estouro na subtração de valores");
    return fromScaled(r);
}
Decimal Decimal::operator-() const { return fromScaled(-units_); }

std::string scaledToText(std::int64_t value, int scale) {
    // A non-positive scale means trailing zeros: value 12 at scale -2 is '1200', while zero stays
    // '0'.
    if (scale <= 0) {
        std::string s = std::to_string(value);
        if (value != 0) s += std::string(static_cast<std::size_t>(-scale), '0');
        return s;
    }
    const bool neg = value < 0;
    const std::uint64_t a = neg ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(a);
    // Padding leaves at least one digit before the point: 5 at scale 3 becomes '0005', then
    // '0.005'.
    if (digits.size() <= static_cast<std::size_t>(scale))
        digits.insert(0, static_cast<std::size_t>(scale) + 1 - digits.size(), '0');
    std::string s = digits.substr(0, digits.size() - scale) + "." + digits.substr(digits.size() - scale);
    while (s.back() == '0') s.pop_back();
    // Trailing zeros and a bare point are dropped: 123450 at scale 2 is '1234.50', shown as
    // '1234.5'; 0 at scale 2 ends as '0' and gets no sign.
    if (s.back() == '.') s.pop_back();
    if (neg && s != "0") s.insert(0, "-");
    return s;
}

// Going through text lets parse round decimals beyond four half away from zero and reject values
// too large for int64 units: 123456 at scale 5 is '1.23456', which becomes 1.2346.
Decimal decimalFromScaled(std::int64_t value, int scale) { return Decimal::parse(scaledToText(value, scale)); }

std::string floatToText15(double v) {
    // NaN, the infinities and zero are settled before formatting; negative zero also compares
    // equal to 0 and gives '0'.
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    if (v == 0) return "0";
    char buf[64];
    // %.14E rounds to 15 significant digits, and the exponent is read after that rounding, so a
    // carry into a new leading digit is already counted.
    std::snprintf(buf, sizeof buf, "%.14E", v);  // d.ddddddddddddddE+xx
    std::string s = buf;
    const bool neg = s[0] == '-';
    if (neg) s.erase(0, 1);
    const auto epos = s.find('E');
    int exp = std::stoi(s.substr(epos + 1));
    std::string mant = s.substr(0, 1) + s.substr(2, epos - 2);  // 15 digits
    while (mant.size() > 1 && mant.back() == '0') mant.pop_back();
    std::string out;
    // Exponents of 15 and above or below -5 use the E form with no plus sign or padding: 1.5e20
    // gives mantissa 15 and '1.5E20', 1e-6 gives '1E-6'.
    if (exp >= 15 || exp < -5) {
        out = mant.substr(0, 1);
        if (mant.size() > 1) out += "." + mant.substr(1);
        out += "E" + std::to_string(exp);
    } else if (exp >= 0) {
        // Fixed form with exp+1 integer digits: 1234.5 has mantissa 12345 and exp 3, giving
        // '1234.5'; 1e14 has mantissa 1 and is padded with zeros to 15 digits.
        const auto intDigits = static_cast<std::size_t>(exp) + 1;
        if (mant.size() <= intDigits) {
            out = mant + std::string(intDigits - mant.size(), '0');
        } else {
            out = mant.substr(0, intDigits) + "." + mant.substr(intDigits);
        }
    } else {
        // Small magnitudes get -exp-1 zeros after the point: 0.05 has exp -2 and mantissa 5,
        // giving '0.05'.
        out = "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + mant;
    }
    return neg ? "-" + out : out;
}

}  // namespace tcese
