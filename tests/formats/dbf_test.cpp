#include "formats/dbf.h"
#include "formats/settings.h"
#include "test_util.h"

using namespace kv::formats;
using kv::core::DbField;
using kv::core::DbTable;

namespace {
DbTable sample() {
    DbTable t({{"NAME", 'C', 12, 0}, {"CNT", 'N', 5, 2}, {"OK", 'L', 1, 0}});
    auto r = t.appendBlank();
    t.setC(r, "NAME", "Иванов"_w);
    t.setN(r, "cnt", 12.5);
    t.setL(r, "ok", true);
    r = t.appendBlank();
    t.setC(r, "NAME", "a text longer than twelve");
    t.setN(r, "CNT", -3);
    t.setDeleted(r, true);
    return t;
}
} // namespace

TEST(Dbf, LayoutOfWrittenFile) {
    const auto bytes = serializeDbf(sample(), DbfDate{2026, 12, 13});
    ASSERT_EQ(bytes.size(), 32u + 3 * 32 + 1 + 2 * 19 + 1);
    EXPECT_EQ(bytes[0], 0x03);
    EXPECT_EQ(bytes.substr(1, 3), "\x7E\x0C\x0D");
    EXPECT_EQ(bytes.substr(4, 4), std::string("\x02\0\0\0", 4));
    EXPECT_EQ(bytes.substr(8, 2), std::string("\x81\0", 2));
    EXPECT_EQ(bytes.substr(10, 2), std::string("\x13\0", 2));
    EXPECT_EQ(static_cast<unsigned char>(bytes[29]), 0xC9);
    EXPECT_EQ(bytes.substr(64, 11), std::string("CNT\0\0\0\0\0\0\0\0", 11));
    EXPECT_EQ(bytes[64 + 11], 'N');
    EXPECT_EQ(bytes[64 + 16], 5);
    EXPECT_EQ(bytes[64 + 17], 2);
    EXPECT_EQ(bytes[128], 0x0D);
    EXPECT_EQ(bytes.substr(129, 19), std::string(" ") + std::string("Иванов      "_w) + "12.50T");
    EXPECT_EQ(bytes.substr(148, 19), "*a text longe-3.00F");
    EXPECT_EQ(bytes.back(), 0x1A);
}

TEST(Dbf, RoundTrip) {
    const auto table = parseDbf(serializeDbf(sample()));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->fields(), sample().fields());
    ASSERT_EQ(table->recordCount(), 2u);
    EXPECT_EQ(table->getC(0, "name"), "Иванов"_w);
    EXPECT_DOUBLE_EQ(table->getN(0, "CNT"), 12.5);
    EXPECT_TRUE(table->getL(0, "OK"));
    EXPECT_FALSE(table->isDeleted(0));
    EXPECT_EQ(table->getC(1, "NAME"), "a text longe");
    EXPECT_TRUE(table->isDeleted(1));
}

TEST(Dbf, TooWideNumberIsWrittenAsAsterisks) {
    DbTable t({{"N", 'N', 1, 0}});
    t.setN(t.appendBlank(), "N", 12);
    const auto bytes = serializeDbf(t);
    EXPECT_EQ(bytes.substr(bytes.size() - 3), " *\x1A");
}

TEST(Dbf, EveryTruncationIsRefusedWithoutOverRead) {
    const auto bytes = serializeDbf(defaultSettingsTable());
    // Without the final end-of-file byte the table is still whole.
    for (std::size_t n = 0; n + 1 < bytes.size(); ++n) {
        std::string error;
        // A copy of exactly n bytes, so that an over-read is caught by the sanitizers and valgrind.
        const std::string cut = bytes.substr(0, n);
        EXPECT_FALSE(parseDbf(cut, &error)) << n;
        EXPECT_FALSE(error.empty()) << n;
    }
    EXPECT_TRUE(parseDbf(bytes.substr(0, bytes.size() - 1)));
}

TEST(Dbf, DamagedHeaders) {
    const auto good = serializeDbf(defaultSettingsTable());
    auto patched = [&](std::size_t pos, std::string with) {
        auto b = good;
        b.replace(pos, with.size(), with);
        return b;
    };
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not dBase III", patched(0, "\x30")},
        {"header size beyond file", patched(8, std::string("\xFF\xFF", 2))},
        {"header size too small", patched(8, std::string("\x05\0", 2))},
        {"record count huge", patched(4, "\xFF\xFF\xFF\x7F")},
        {"record size below fields", patched(10, std::string("\x02\0", 2))},
        {"zero field width", patched(32 + 16, std::string("\0", 1))},
        {"no terminator", patched(32 + 17 * 32, "X")},
    };
    for (const auto& [what, bytes] : cases) {
        std::string error;
        EXPECT_FALSE(parseDbf(bytes, &error)) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
}
