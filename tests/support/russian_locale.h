#pragma once
// The locale of a Russian desktop (ru_RU.UTF-8: decimal comma) for the length of a scope, as Qt's application
// start applies the session's locale to the whole process. Every number the program writes or reads must come
// out the same under it as in the C locale. A machine without that locale fails the test that asks for it
// (scripts/packages.sh generates it).

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

namespace kv::testsupport {

inline constexpr const char* kRussianLocale = "ru_RU.UTF-8";

class RussianLocale {
public:
    RussianLocale() : saved_(std::setlocale(LC_ALL, nullptr)) {
        if (!std::setlocale(LC_ALL, kRussianLocale)) {
            ADD_FAILURE() << "the locale " << kRussianLocale << " is missing (scripts/packages.sh generates it)";
            return;
        }
        EXPECT_STREQ(std::localeconv()->decimal_point, ",") << "the Russian locale writes no decimal comma";
    }
    ~RussianLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    RussianLocale(const RussianLocale&) = delete;
    RussianLocale& operator=(const RussianLocale&) = delete;

private:
    std::string saved_;
};

} // namespace kv::testsupport
