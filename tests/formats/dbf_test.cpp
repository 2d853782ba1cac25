/*
 * Checks serializeDbf and parseDbf on DbTable: the exact bytes of a written dBase III file, round
 * trips of text, numbers, logicals and deletion marks, and the reading of truncated files, other
 * dBase and FoxPro layouts, character fields wider than 255 and damaged headers. The header, the
 * field descriptors, the 0x0D terminator, the fixed-width records and the final 0x1A byte are
 * checked at their offsets.
 */
#include "formats/dbf.h"
#include "formats/settings.h"
#include "test_util.h"

using namespace kv::formats;
using kv::core::DbField;
using kv::core::DbTable;

namespace {
DbTable sample() {
    // Record size is 1 + 12 + 5 + 1 = 19; field names match without regard to case, as the
    // lower-case setter calls show.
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
    // A 32-byte header, three 32-byte descriptors, the terminator, two 19-byte records and the end
    // byte make 168 bytes.
    ASSERT_EQ(bytes.size(), 32u + 3 * 32 + 1 + 2 * 19 + 1);
    EXPECT_EQ(bytes[0], 0x03);
    // The date 2026-12-13 is stored as year minus 1900 (126), month 12 and day 13.
    EXPECT_EQ(bytes.substr(1, 3), "\x7E\x0C\x0D");
    // Record count 2, then header size 129 and record size 19, all low byte first.
    EXPECT_EQ(bytes.substr(4, 4), std::string("\x02\0\0\0", 4));
    EXPECT_EQ(bytes.substr(8, 2), std::string("\x81\0", 2));
    EXPECT_EQ(bytes.substr(10, 2), std::string("\x13\0", 2));
    EXPECT_EQ(static_cast<unsigned char>(bytes[29]), 0xC9);
    // The second descriptor starts at 64: the name padded with zero bytes to 11, then the type,
    // the width at 16 and the decimals at 17.
    EXPECT_EQ(bytes.substr(64, 11), std::string("CNT\0\0\0\0\0\0\0\0", 11));
    EXPECT_EQ(bytes[64 + 11], 'N');
    EXPECT_EQ(bytes[64 + 16], 5);
    EXPECT_EQ(bytes[64 + 17], 2);
    EXPECT_EQ(bytes[128], 0x0D);
    // Each record opens with the deletion flag, blank when live; NAME is padded to 12, CNT is
    // written as 12.50 and OK as T.
    EXPECT_EQ(bytes.substr(129, 19), std::string(" ") + std::string("Иванов      "_w) + "12.50T");
    // The deleted record starts with *, its name is cut to 12 characters, and its unset logical is
    // written as F.
    EXPECT_EQ(bytes.substr(148, 19), "*a text longe-3.00F");
    EXPECT_EQ(bytes.back(), 0x1A);
}

TEST(Dbf, RoundTrip) {
    // Reading back gives the same fields, the text as it was cut on writing, and the deletion
    // flags.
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
    // 12 does not fit one digit, so the field holds *, between the blank deletion flag and the end
    // byte.
    EXPECT_EQ(bytes.substr(bytes.size() - 3), " *\x1A");
}

TEST(Dbf, NumbersReadBackAndWriteAgainUnchanged) {
    // Wide fields, many decimal places and large values: a written number reads back as itself.
    DbTable t({{"A", 'N', 254, 251}, {"B", 'N', 20, 0}, {"C", 'N', 12, 1}, {"D", 'F', 30, 25}});
    const auto r = t.appendBlank();
    t.setN(r, "A", 1);
    t.setN(r, "B", 1e12);
    t.setN(r, "C", -123456789.4);
    t.setN(r, "D", 0.1);
    const auto bytes = serializeDbf(t, DbfDate{2026, 12, 13});
    const auto back = parseDbf(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getN(0, "A"), 1);
    EXPECT_EQ(back->getN(0, "B"), 1e12);
    EXPECT_EQ(back->getN(0, "C"), -123456789.4);
    EXPECT_EQ(back->getN(0, "D"), 0.1);
    EXPECT_EQ(serializeDbf(*back, DbfDate{2026, 12, 13}), bytes);
    // B right-aligns 13 digits in width 20 and C fills its 12 characters exactly, so the two
    // fields sit side by side.
    EXPECT_NE(bytes.find("       1000000000000-123456789.4"), std::string::npos);
}

TEST(Dbf, EveryTruncationIsRefusedOrLosesTheCutRecordWithoutOverRead) {
    const auto bytes = serializeDbf(defaultSettingsTable());
    // The default settings table has 17 fields and one record.
    const std::size_t headerSize = 32 + 17 * 32 + 1;
    // Without the final end-of-file byte the table is still whole.
    for (std::size_t n = 0; n + 1 < bytes.size(); ++n) {
        std::string error;
        // A copy of exactly n bytes, so that an over-read is caught by the sanitizers and valgrind.
        const std::string cut = bytes.substr(0, n);
        const auto table = parseDbf(cut, &error);
        // Any cut inside the header is refused with a message; any cut after it leaves the single
        // record incomplete, so no record is read.
        if (n < headerSize) {
            EXPECT_FALSE(table) << n;
            EXPECT_FALSE(error.empty()) << n;
        } else {
            ASSERT_TRUE(table) << n;
            EXPECT_EQ(table->recordCount(), 0u) << n << ": a record cut short is not read";
        }
    }
    const auto whole = parseDbf(bytes.substr(0, bytes.size() - 1));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->recordCount(), 1u);
}

namespace {
// The same table in the dBase 7 layout: a 68-byte header and 48-byte field descriptors.
std::string level7(const DbTable& table) {
    // Builds the dBase 7 form from the plain bytes: record count and record size are copied, the
    // header size is 68 + 48 per field + 1, and each descriptor has a 32-byte name area, with the
    // type at 32, the width at 33 and the decimals at 34.
    const std::string plain = serializeDbf(table);
    const std::size_t plainHeader = 32 + 32 * table.fields().size() + 1;
    std::string out(68, '\0');
    // The dBase IV case below also uses version 0x04, so both layouts share this byte.
    out[0] = 0x04;
    out.replace(4, 4, plain.substr(4, 4));
    const std::size_t headerSize = 68 + 48 * table.fields().size() + 1;
    out[8] = static_cast<char>(headerSize & 0xFF);
    out[9] = static_cast<char>(headerSize >> 8);
    out.replace(10, 2, plain.substr(10, 2));
    for (const auto& f : table.fields()) {
        std::string d(48, '\0');
        d.replace(0, f.name.size(), f.name);
        d[32] = f.type;
        d[33] = static_cast<char>(f.width);
        d[34] = static_cast<char>(f.decimals);
        out += d;
    }
    out += '\x0D';
    return out + plain.substr(plainHeader);
}
} // namespace

// Tables written by other dBase tools are read field for field as they were written.
TEST(Dbf, TablesOfOtherDbaseTools) {
    const std::string plain = serializeDbf(sample());
    auto withVersion = [&](char version) {
        std::string b = plain;
        b[0] = version;
        return b;
    };
    // Visual FoxPro: a 263-byte backlink area after the field list, counted in the header size.
    std::string foxPro = withVersion('\x30');
    const std::size_t headerSize = 32 + 3 * 32 + 1;
    foxPro.insert(headerSize, std::string(263, '\0'));
    // The header size becomes 129 + 263 = 392, stored low byte first.
    foxPro[8] = static_cast<char>((headerSize + 263) & 0xFF);
    foxPro[9] = static_cast<char>((headerSize + 263) >> 8);
    // More records counted than present: the records present are read.
    std::string overcounted = plain;
    // 0x7FFFFFFF records are claimed, and only two are present.
    overcounted.replace(4, 4, "\xFF\xFF\xFF\x7F");

    const std::vector<std::pair<const char*, std::string>> cases = {
        {"dBase III with memo", withVersion('\x83')},
        {"dBase IV", withVersion('\x04')},
        {"dBase IV with memo", withVersion('\x8B')},
        {"FoxPro with memo", withVersion('\xF5')},
        {"Visual FoxPro", foxPro},
        {"dBase 7", level7(sample())},
        {"record count too large", overcounted},
    };
    for (const auto& [what, bytes] : cases) {
        std::string error;
        const auto table = parseDbf(bytes, &error);
        ASSERT_TRUE(table) << what << ": " << kv::core::toUtf8(error);
        EXPECT_EQ(table->fields(), sample().fields()) << what;
        ASSERT_EQ(table->recordCount(), 2u) << what;
        EXPECT_EQ(table->getC(0, "NAME"), "Иванов"_w) << what;
        EXPECT_DOUBLE_EQ(table->getN(0, "CNT"), 12.5) << what;
        EXPECT_TRUE(table->getL(0, "OK")) << what;
        EXPECT_TRUE(table->isDeleted(1)) << what;
        EXPECT_DOUBLE_EQ(table->getN(1, "CNT"), -3) << what;
    }
}

// A character field wider than 255 keeps the high byte of its width in the decimals byte; the fields after it
// are read from their own bytes.
TEST(Dbf, CharacterFieldsWiderThan255) {
    DbTable t({{"TITLE_", 'C', 300, 0}, {"STYLE_", 'N', 1, 0}, {"T_STAT", 'L', 1, 0}});
    const auto r = t.appendBlank();
    const std::string title = std::string(280, 'x') + "end";
    t.setC(r, "TITLE_", title);
    t.setN(r, "STYLE_", 7);
    t.setL(r, "T_STAT", true);
    const auto bytes = serializeDbf(t);
    // Width 300 keeps 44 in the width byte and 1, its high byte, in the decimals byte; the record
    // size is 1 + 300 + 1 + 1 = 303.
    EXPECT_EQ(static_cast<unsigned char>(bytes[32 + 16]), 300 - 256);
    EXPECT_EQ(bytes[32 + 17], 1);
    EXPECT_EQ(bytes.substr(10, 2), std::string("\x2F\x01", 2)) << "record size 303";

    const auto table = parseDbf(bytes);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->fields(), t.fields());
    EXPECT_EQ(table->C("TITLE_"), title);
    EXPECT_EQ(table->I("STYLE_"), 7);
    EXPECT_TRUE(table->L("T_STAT"));

    // A decimals byte that does not fit the record size is not taken for a width.
    DbTable narrow({{"A", 'C', 3, 0}, {"B", 'N', 1, 0}});
    narrow.setC(narrow.appendBlank(), "A", "abc");
    narrow.setN(0, "B", 5);
    auto odd = serializeDbf(narrow);
    // Taken as a high byte, 2 would make A 515 wide, which cannot fit the 5-byte record, so A
    // keeps its width of 3.
    odd[32 + 17] = 2;
    const auto read = parseDbf(odd);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->C("A"), "abc");
    EXPECT_EQ(read->I("B"), 5);
}

TEST(Dbf, DamagedHeaders) {
    const auto good = serializeDbf(defaultSettingsTable());
    auto patched = [&](std::size_t pos, std::string with) {
        auto b = good;
        b.replace(pos, with.size(), with);
        return b;
    };
    // Each case patches one spot of a good file: the version byte, the header size at 8, the
    // record size at 10, the first field's width at 48, the terminator at 32 + 17 * 32 = 576, or
    // the second field's name at 64.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"unknown version", patched(0, "\x01")},
        {"header size beyond file", patched(8, std::string("\xFF\xFF", 2))},
        {"header size too small", patched(8, std::string("\x05\0", 2))},
        {"record size below fields", patched(10, std::string("\x02\0", 2))},
        {"record size above fields (fields would shift)", patched(10, std::string("\xFF\0", 2))},
        {"zero field width", patched(32 + 16, std::string("\0", 1))},
        {"no terminator", patched(32 + 17 * 32, "X")},
        {"two fields of one name, letter case aside", patched(32 + 32, std::string("style_\0\0\0\0\0", 11))},
    };
    for (const auto& [what, bytes] : cases) {
        std::string error;
        EXPECT_FALSE(parseDbf(bytes, &error)) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
}
