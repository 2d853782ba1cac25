/*
 * Converts the variant held in a Value into the form a caller asks for, reading leniently across
 * alternatives and falling back to false, 0, an empty text or a default colour when the held
 * alternative has no reading.
 */
#include "forms/value.h"

#include "core/number.h"

#include <charconv>
#include <cmath>

namespace kv::forms {

bool Value::toBool() const {
    if (auto b = std::get_if<bool>(&v_)) {
        return *b;
    }
    if (auto d = std::get_if<double>(&v_)) {
        return *d != 0;
    }
    if (auto s = std::get_if<std::string>(&v_)) {
        // Exact, case-sensitive matches only: "", "0", ".F." and "false" read as false, while
        // "0.0", "no" or "FALSE" read as true.
        return !s->empty() && *s != "0" && *s != ".F." && *s != "false";
    }
    return false;
}

double Value::toNumber() const {
    if (auto d = std::get_if<double>(&v_)) {
        return *d;
    }
    if (auto b = std::get_if<bool>(&v_)) {
        return *b ? 1 : 0;
    }
    if (auto s = std::get_if<std::string>(&v_)) {
        return core::val(*s); // the leading number, read with a decimal point whatever the locale
    }
    return 0;
}

int Value::toInt() const {
    // Truncates toward zero, so 2.9 gives 2 and -2.7 gives -2.
    return static_cast<int>(std::trunc(toNumber()));
}

std::string Value::toString() const {
    if (auto s = std::get_if<std::string>(&v_)) {
        return *s;
    }
    if (auto d = std::get_if<double>(&v_)) {
        // Ten significant digits and a decimal point, whatever the locale (as printf's "%.10g" in the C locale).
        char buf[64];
        // General format with ten significant digits drops trailing zeros: 2.50 gives "2.5", 1e15
        // gives "1e+15".
        const auto end = std::to_chars(buf, buf + sizeof buf, *d, std::chars_format::general, 10).ptr;
        return std::string(buf, end);
    }
    if (auto b = std::get_if<bool>(&v_)) {
        return *b ? "true" : "false";
    }
    if (auto l = std::get_if<Strings>(&v_)) {
        std::string out;
        for (const auto& item : *l) {
            // The separator is added only once out has text, so leading empty items leave no
            // comma: {"", "b"} gives "b".
            out += (out.empty() ? "" : ",") + item;
        }
        return out;
    }
    return {};
}

core::Rgb Value::toColor() const {
    if (auto c = std::get_if<core::Rgb>(&v_)) {
        return *c;
    }
    return {};
}

Value::Strings Value::toList() const {
    if (auto l = std::get_if<Strings>(&v_)) {
        return *l;
    }
    if (isEmpty()) {
        return {};
    }
    // A colour is not empty, so it becomes a one-item list holding toString's empty text.
    return {toString()};
}

} // namespace kv::forms
