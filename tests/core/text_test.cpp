/*
 * Checks the core text helpers: upper-casing of Latin and Cyrillic, blank trimming, quote-aware
 * list splitting, token picking and counting, prefix and exact equality, and single-pass
 * replacement. Cyrillic literals use the _w suffix from core/cp1251.h and are wrapped in
 * std::string for comparison.
 */
#include "core/text.h"

#include "core/cp1251.h"

#include <gtest/gtest.h>

using namespace kv::core;
using Pieces = std::vector<std::string>;

TEST(Text, UpperCaseCoversLatinAndCyrillic) {
    EXPECT_EQ(upper("abc xyz ABC 123"), "ABC XYZ ABC 123");
    EXPECT_EQ(upper("ёжик в тумане ЯЩИК"_w), std::string("ЁЖИК В ТУМАНЕ ЯЩИК"_w));
    EXPECT_EQ(upper("ґїєіў"_w), std::string("ҐЇЄІЎ"_w));
}

TEST(Text, Trimming) {
    EXPECT_EQ(alltrim(" \t\r\n abc  "), "abc");
    EXPECT_EQ(alltrim("abc\t"), "abc\t"); // only blanks are trimmed at the end
    EXPECT_EQ(ltrim("\r\nx "), "x ");
    EXPECT_EQ(rtrim("  x  "), "  x");
    EXPECT_EQ(alltrim(""), "");
}

TEST(Text, ListSplitIsQuoteAware) {
    struct Case {
        std::string text, sep;
        Pieces pieces;
    };
    // Either quote kind hides separators until the same quote closes it, and the other kind inside
    // counts as plain text; a trailing separator adds an empty last piece, and an empty text gives
    // one empty piece.
    const Case cases[] = {
        {"a:b::c", ":", {"a", "b", "", "c"}},
        {"", ":", {""}},
        {":", ":", {"", ""}},
        {"a:\"b:c\":d", ":", {"a", "\"b:c\"", "d"}},
        {"a:'b:c':d", ":", {"a", "'b:c'", "d"}},
        {"a:'b\"c':d", ":", {"a", "'b\"c'", "d"}},
        {"a:\"b:c:d", ":", {"a", "\"b:c:d"}}, // unmatched quote protects the rest
        {"l1\r\nl2\r\n", "\r\n", {"l1", "l2", ""}},
        {"x'y\r\nz'\r\nw", "\r\n", {"x'y\r\nz'", "w"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(listSplit(c.text, c.sep), c.pieces) << c.text;
    }
}

TEST(Text, TokenPick) {
    EXPECT_EQ(tokenPick("a,b,c", 2, ","), "b");
    EXPECT_EQ(tokenPick(",,a,,b", 2, ","), "b"); // leading and repeated separators
    EXPECT_EQ(tokenPick("a;b c", 3, "; "), "c"); // any of several characters
    EXPECT_EQ(tokenPick("a,b,", 3, ","), "");    // nothing after a final separator
    EXPECT_EQ(tokenCount("a,b,", ","), 2);
    EXPECT_EQ(tokenCount("", ","), 0);
    EXPECT_EQ(tokenPick("abc", 0, ","), "");
}

TEST(Text, Equality) {
    // textEq passes when the second text begins the first, as an empty second does here; exactEq
    // needs the whole text equal.
    EXPECT_TRUE(textEq("ABCD", "AB"));
    EXPECT_TRUE(textEq("ABCD", ""));
    EXPECT_TRUE(textEq("", ""));
    EXPECT_FALSE(textEq("", "A"));
    EXPECT_FALSE(textEq("AB", "ABC"));
    EXPECT_FALSE(exactEq("ABCD", "AB"));
    EXPECT_TRUE(exactEq("AB", "AB"));
}

TEST(Text, ReplaceAllIsOnePassWithoutOverlap) {
    // aaaa becomes aa: each aa found from left to right turns into a, and the output is not
    // searched again.
    EXPECT_EQ(replaceAll("aaaa", "aa", "a"), "aa");
    EXPECT_EQ(replaceAll("x&nbsp;y&nbsp;", "&nbsp;", " "), "x y ");
    EXPECT_EQ(replaceAll("abc", "", "z"), "abc");
}
