/*
 * Tests the conversion between UTF-8 and the single-byte code page: the compile-time literal
 * suffix, round trips, fixed pairs in both directions, and unmappable or broken input.
 */
#include "core/cp1251.h"

#include <gtest/gtest.h>

using namespace kv::core;

TEST(Cp1251, LiteralIsEncodedAtCompileTime) {
    constexpr std::string_view s = "Ёж ё Я a"_w;
    static_assert(s.size() == 8);
    EXPECT_EQ(s, std::string_view("\xA8\xE6 \xB8 \xDF a"));
}

TEST(Cp1251, EveryByteRoundTripsThroughUtf8) {
    std::string all;
    // Starting at 1 leaves out the zero byte; each of the other 255 bytes must survive the trip
    // through UTF-8 unchanged.
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    EXPECT_EQ(fromUtf8(toUtf8(all)), all);
}

TEST(Cp1251, KnownCodePoints) {
    struct Case {
        const char* utf8;
        const char* cp1251;
    };
    const Case cases[] = {
        {"Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {"№ «» — €", "\xB9 \xAB\xBB \x97 \x88"},
        {"Ґґ Її Єє Іі Ўў", "\xA5\xB4 \xAF\xBF \xAA\xBA \xB2\xB3 \xA1\xA2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fromUtf8(c.utf8), c.cp1251) << c.utf8;
        EXPECT_EQ(toUtf8(c.cp1251), c.utf8) << c.utf8;
    }
}

TEST(Cp1251, UnmappableCharacters) {
    EXPECT_EQ(fromUtf8("a✓b"), "a?b");
    // HtmlReference writes each unmappable code point as a decimal character reference instead of
    // a question mark.
    EXPECT_EQ(fromUtf8("a✓b𝄞", Unmappable::HtmlReference), "a&#10003;b&#119070;");
    // Broken UTF-8 never reads past the end.
    EXPECT_EQ(fromUtf8("\xD0"), "?");
    EXPECT_EQ(fromUtf8("x\xE2\x9C"), "x??");
}
