#include "forms/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kv::forms {

bool Value::toBool() const {
    if (auto b = std::get_if<bool>(&v_)) {
        return *b;
    }
    if (auto d = std::get_if<double>(&v_)) {
        return *d != 0;
    }
    if (auto s = std::get_if<std::string>(&v_)) {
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
        return std::strtod(s->c_str(), nullptr);
    }
    return 0;
}

int Value::toInt() const {
    return static_cast<int>(std::trunc(toNumber()));
}

std::string Value::toString() const {
    if (auto s = std::get_if<std::string>(&v_)) {
        return *s;
    }
    if (auto d = std::get_if<double>(&v_)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.10g", *d);
        return buf;
    }
    if (auto b = std::get_if<bool>(&v_)) {
        return *b ? "true" : "false";
    }
    if (auto l = std::get_if<Strings>(&v_)) {
        std::string out;
        for (const auto& item : *l) {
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
    return {toString()};
}

} // namespace kv::forms
