#pragma once
// The small value type of the generic property operations: nothing, a flag, a number, a text
// (Windows-1251), a colour or a list of texts.

#include "core/colors.h"

#include <string>
#include <variant>
#include <vector>

namespace kv::forms {

class Value {
public:
    using Strings = std::vector<std::string>;

    Value() = default;
    Value(bool b) : v_(b) {}
    Value(int n) : v_(static_cast<double>(n)) {}
    Value(long n) : v_(static_cast<double>(n)) {}
    Value(long long n) : v_(static_cast<double>(n)) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(core::Rgb c) : v_(c) {}
    Value(Strings list) : v_(std::move(list)) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(v_); }
    bool isBool() const { return std::holds_alternative<bool>(v_); }
    bool isNumber() const { return std::holds_alternative<double>(v_); }
    bool isString() const { return std::holds_alternative<std::string>(v_); }
    bool isColor() const { return std::holds_alternative<core::Rgb>(v_); }
    bool isList() const { return std::holds_alternative<Strings>(v_); }

    // Conversions are lenient: a number reads as a flag (non-zero), a flag as 0/1, a text as its
    // leading number; a number reads as text without trailing zeros.
    bool toBool() const;
    double toNumber() const;
    int toInt() const; // fraction dropped
    std::string toString() const;
    core::Rgb toColor() const;
    Strings toList() const;

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::monostate, bool, double, std::string, core::Rgb, Strings> v_;
};

} // namespace kv::forms
