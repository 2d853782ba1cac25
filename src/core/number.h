#pragma once
// Numbers read from text remember how many decimal places they were written with.

#include <string>
#include <string_view>

namespace kv::core {

struct Number {
    double value = 0;
    int decimals = 0;
};

// The leading numeric part of the text (leading blanks allowed, optional sign, digits, optional
// decimal point and digits); 0 when there is none.
Number readNumber(std::string_view text);
inline double val(std::string_view text) {
    return readNumber(text).value;
}

// Decimal text without leading blanks, with the given number of decimal places.
std::string writeNumber(double value, int decimals = 0);
inline std::string writeNumber(const Number& n) {
    return writeNumber(n.value, n.decimals);
}

// Rounded to the given decimal places, halves away from zero.
double roundHalfAway(double value, int decimals = 0);

// Division where a zero divisor yields 0.
inline double divide(double a, double b) {
    return b == 0 ? 0.0 : a / b;
}

} // namespace kv::core
