#include "core/number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace kv::core {

Number readNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        ++i;
    }
    const std::size_t digitsStart = i;
    bool any = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        any = true;
        ++i;
    }
    Number n;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++n.decimals;
            any = true;
            ++i;
        }
    }
    if (!any) {
        return {};
    }
    // from_chars is locale-independent; it takes neither a "+" nor a bare "." before digits.
    std::string span(text.substr(digitsStart, i - digitsStart));
    if (span.front() == '.') {
        span.insert(span.begin(), '0');
    }
    if (span.back() == '.') {
        span.pop_back();
    }
    double value = 0;
    if (std::from_chars(span.data(), span.data() + span.size(), value).ec == std::errc::result_out_of_range) {
        // Too large for a double: it reads as infinity, so that a range check refuses it; too small reads as 0.
        const bool wholePart = span.find_first_of("123456789") < span.find('.');
        value = wholePart ? HUGE_VAL : 0.0;
    }
    n.value = text[start] == '-' ? -value : value;
    return n;
}

double roundHalfAway(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double magnitude = std::fabs(value);
    const double x = magnitude * scale;
    // From 2^52 on a double holds no fraction: the value is already whole at this many places, and scaling it
    // back would only add binary error (or overflow to infinity).
    if (!std::isfinite(x) || x >= 0x1p52) {
        return value;
    }
    // The product itself is rounded to a double, which can make a half of a number that falls short of one:
    // 44.99999999999999 at 14 places scales to 4499999999999999.29, stored as ...99.5. What the rounding lost is
    // added back (exact while the scale is, up to 10^22 places), so the half is judged on the number as written.
    const double lost = std::fma(magnitude, scale, -x);
    // A tiny nudge away from zero keeps written halves such as 2.675 from falling short by binary error. It is
    // relative to the number but never more than a millionth, so that it cannot carry a large number such as
    // 123456789.4 over the half.
    const double nudge = std::min(1e-9 * std::max(1.0, x), 1e-6);
    const double whole = std::floor(x);
    const double r = whole + ((x - whole) + lost + nudge >= 0.5 ? 1.0 : 0.0);
    return std::copysign(r / scale, value);
}

std::string writeNumber(double value, int decimals) {
    if (decimals < 0) {
        decimals = 0;
    }
    double r = roundHalfAway(value, decimals);
    if (r == 0) {
        r = 0; // no "-0"
    }
    // to_chars writes a decimal point whatever the process locale (printf would write the desktop's decimal
    // comma). A large number or many places need more than a small buffer: the text is never cut short.
    std::string text(64, '\0');
    while (true) {
        const auto [end, ec] =
            std::to_chars(text.data(), text.data() + text.size(), r, std::chars_format::fixed, decimals);
        if (ec == std::errc()) {
            text.resize(static_cast<std::size_t>(end - text.data()));
            return text;
        }
        text.resize(text.size() * 4);
    }
}

} // namespace kv::core
