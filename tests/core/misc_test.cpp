/*
 * Tests date and time formatting and parsing, the screen scale factors and font sizes chosen from
 * a size setting and the screen size, and picking the first free numbered output name.
 */
#include "core/datetime.h"
#include "core/fileio.h"
#include "core/state.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

using namespace kv::core;

TEST(DateTime, Formats) {
    EXPECT_EQ(formatDate({2024, 3, 5}), "05.03.2024");
    EXPECT_EQ(formatTime(7, 5, 9), "07:05:09");
    Date d;
    EXPECT_TRUE(parseDate("29.02.2024", d));
    EXPECT_EQ(d.day, 29);
    // 29 February exists only in a leap year, and days out of range or written without two digits
    // are refused.
    EXPECT_FALSE(parseDate("29.02.2023", d));
    EXPECT_FALSE(parseDate("5.3.2024", d));
    EXPECT_FALSE(parseDate("32.01.2024", d));
    // 01:02:03 gives 1*3600 + 2*60 + 3 = 3723 seconds; text that is not a time gives 0.
    EXPECT_EQ(secondsOfTime("01:02:03"), 3723);
    EXPECT_EQ(secondsOfTime("bad"), 0);
}

TEST(ScreenSetting, ScaleFactorsAndFonts) {
    struct Case {
        int size, width, height;
        double kw, kh;
        std::array<int, 7> fonts;
    };
    const Case cases[] = {
        {1, 1920, 1080, 1.28, 1.28, {10, 11, 12, 14, 15, 17, 20}},
        {2, 1920, 1080, 1.44, 1.44, {11, 12, 14, 15, 17, 20, 23}},
        {3, 1920, 1080, 1.6, 1.28, {10, 11, 12, 14, 15, 17, 20}},
        {4, 1600, 1200, 2.0, 2.0, {16, 18, 20, 22, 24, 28, 32}},
        {5, 1280, 1024, 1024 / 600.0, 1024 / 600.0, {13, 15, 17, 18, 20, 23, 27}},
        {9, 1280, 1024, 1.28, 1.28, {10, 11, 12, 14, 15, 17, 20}}, // outside 1..5 counts as 1
    };
    // SETSCREEN reads NSCRWIDTH and NSCRHEIGHT from the shared state and writes KW, KH and the
    // font sizes back there, so the screen size is set before each call.
    GlobalState& g = state();
    for (const auto& c : cases) {
        g.NSCRWIDTH = c.width;
        g.NSCRHEIGHT = c.height;
        SETSCREEN(c.size);
        EXPECT_DOUBLE_EQ(g.KW, c.kw) << c.size;
        EXPECT_DOUBLE_EQ(g.KH, c.kh) << c.size;
        const std::array<int, 7> fonts = {g.FONT8, g.FONT9, g.FONT10, g.FONT11, g.FONT12, g.FONT14, g.FONT16};
        EXPECT_EQ(fonts, c.fonts) << c.size;
    }
}

TEST(Files, NumberedOutputName) {
    // A folder named after the process id keeps parallel runs apart; it is removed before and
    // after the test.
    const auto dir = std::filesystem::temp_directory_path() / ("kv_numbered_test-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string base = fromFsPath(dir) + "/Physics";
    EXPECT_EQ(numberedOutputName(base, ".pkd"), base + "_1.pkd");
    writeFile(base + "_1.pkd", "x");
    writeFile(base + "_3.pkd", "x");
    // The lowest free number is chosen: with _1 and _3 taken, _2 comes back.
    EXPECT_EQ(numberedOutputName(base, ".pkd"), base + "_2.pkd");
    for (int n = 1; n <= 99; ++n) {
        writeFile(base + "_" + std::to_string(n) + ".pkd", "x");
    }
    EXPECT_EQ(numberedOutputName(base, ".pkd"), base + "_99.pkd"); // all taken: 99 is reused
    std::filesystem::remove_all(dir);
}
