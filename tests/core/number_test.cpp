#include "core/number.h"
#include "support/russian_locale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace kv::core;

TEST(Number, ReadingRemembersDecimalPlaces) {
    struct Case {
        const char* text;
        double value;
        int decimals;
    };
    const Case cases[] = {
        {"12", 12, 0},  {"  2.50abc", 2.5, 2}, {"-3.125", -3.125, 3}, {"+7", 7, 0},  {"abc", 0, 0},         {"", 0, 0},
        {".5", 0.5, 1}, {"12.", 12, 0},        {"-", 0, 0},           {"1e5", 1, 0}, {"90=Отлично", 90, 0},
    };
    for (const auto& c : cases) {
        const Number n = readNumber(c.text);
        EXPECT_DOUBLE_EQ(n.value, c.value) << c.text;
        EXPECT_EQ(n.decimals, c.decimals) << c.text;
    }
}

TEST(Number, BeyondTheRangeOfADouble) {
    const std::string huge(400, '9');
    EXPECT_EQ(readNumber(huge).value, HUGE_VAL);
    EXPECT_EQ(readNumber("-" + huge + ".5").value, -HUGE_VAL);
    EXPECT_EQ(readNumber("0." + std::string(400, '0') + "1").value, 0.0);
}

TEST(Number, Writing) {
    EXPECT_EQ(writeNumber(readNumber("2.50")), "2.50");
    EXPECT_EQ(writeNumber(3.14159, 2), "3.14");
    EXPECT_EQ(writeNumber(-0.001, 2), "0.00");
    EXPECT_EQ(writeNumber(42), "42");
}

TEST(Number, WritingLargeNumbersAndManyPlaces) {
    // A large number is not carried over the half by the nudge against binary error, and a long text is whole.
    EXPECT_EQ(writeNumber(1e12), "1000000000000");
    EXPECT_EQ(writeNumber(123456789.4), "123456789");
    EXPECT_EQ(writeNumber(-123456789.4), "-123456789");
    EXPECT_EQ(writeNumber(1e20), "100000000000000000000");
    EXPECT_EQ(writeNumber(1, 100), "1." + std::string(100, '0'));
    EXPECT_EQ(writeNumber(readNumber("1.000000001")), "1.000000001");
    // The scaled number's own rounding makes no half: the nearest text at 14 places is kept.
    EXPECT_EQ(writeNumber(readNumber("44.99999999999999")), "44.99999999999999");
    EXPECT_EQ(writeNumber(readNumber("-44.99999999999999")), "-44.99999999999999");
}

TEST(Number, TheSameUnderARussianLocale) {
    // Qt's application start takes the desktop's locale, whose printf writes a decimal comma.
    const kv::testsupport::RussianLocale russian;
    EXPECT_EQ(writeNumber(readNumber("2.50")), "2.50");
    EXPECT_EQ(writeNumber(30, 1), "30.0");
    EXPECT_EQ(writeNumber(-1234567.891, 2), "-1234567.89");
    EXPECT_EQ(writeNumber(1, 30), "1." + std::string(30, '0'));
    const Number n = readNumber("9.7");
    EXPECT_DOUBLE_EQ(n.value, 9.7);
    EXPECT_EQ(n.decimals, 1);
    EXPECT_DOUBLE_EQ(readNumber("9,7").value, 9); // a comma ends the number, as in every locale
}

TEST(Number, RoundHalfAwayFromZero) {
    EXPECT_EQ(roundHalfAway(2.5), 3);
    EXPECT_EQ(roundHalfAway(-2.5), -3);
    EXPECT_EQ(roundHalfAway(2.49), 2);
    EXPECT_DOUBLE_EQ(roundHalfAway(2.675, 2), 2.68);
}

TEST(Number, DivisionByZeroYieldsZero) {
    EXPECT_EQ(divide(5, 0), 0);
    EXPECT_EQ(divide(6, 3), 2);
}
