// The pieces of answer entry without controls: masks, variants, the shuffled list, the label cycles, tiles.

#include "core/cp1251.h"
#include "player/answerentry.h"
#include "player/judging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace kv::player {
namespace {

// The integer places are the characters before the point plus one, with a sign counted, so "-5"
// gives 3 and "999". The decimals match the key. For a range only the part before '=' counts, and
// an empty key still gets one place.
TEST(NumberMaskTest, OneMoreIntegerPlaceAndAsManyDecimals) {
    struct Case {
        std::string key, picture;
        int integerPlaces, decimals;
    } cases[] = {
        {"125", "9999", 4, 0},    {"12.5", "999.9", 3, 1}, {"0.25", "99.99", 2, 2},
        {"-5", "999", 3, 0},      {"0", "99", 2, 0},       {"1=100", "99", 2, 0}, // a range: the low bound only
        {"1.5=20", "99.9", 2, 1}, {"", "9", 1, 0},
    };
    for (const Case& c : cases) {
        const NumberMask m = numberMaskOfKey(c.key);
        EXPECT_EQ(m.picture, c.picture) << c.key;
        EXPECT_EQ(m.integerPlaces, c.integerPlaces) << c.key;
        EXPECT_EQ(m.decimals, c.decimals) << c.key;
    }
}

TEST(VariantTest, KeyPartsAndDrawing) {
    // Before '=' come the comma-separated answers, trimmed. After it, each '*'-separated group
    // holds one variant's values, split at commas outside quotes, so the second group "\"1,5\",2"
    // gives two values.
    const Variants v = parseVariants(" 12, 7 ,Paris = 3,4*\"1,5\",2*Франция "_w);
    ASSERT_EQ(v.answers.size(), 3u);
    ASSERT_EQ(v.groups.size(), 3u);
    EXPECT_EQ(usableVariants(v), 3);
    // Variants are numbered from 1.
    EXPECT_EQ(variantAnswer(v, 2), "7");
    EXPECT_EQ(variantValues(v, 2), (std::vector<std::string>{"\"1,5\"", "2"})); // quotes protect the ","
    EXPECT_EQ(variantValues(v, 3), (std::vector<std::string>{"Франция"_w}));
    // Only a positive number counts: "0", "-5" and a word do not.
    EXPECT_TRUE(variantTakesNumber("12"));
    EXPECT_FALSE(variantTakesNumber("0"));
    EXPECT_FALSE(variantTakesNumber("-5"));
    EXPECT_FALSE(variantTakesNumber("Paris"));

    // A fixed seed keeps the 200 draws repeatable; together they must reach every variant.
    core::Random rng(3);
    std::set<int> drawn;
    for (int i = 0; i < 200; ++i) {
        drawn.insert(drawVariant(v, rng));
    }
    EXPECT_EQ(drawn, (std::set<int>{1, 2, 3}));
}

TEST(VariantTest, DamagedKeysDrawOnlyVariantsThatCanBeShown) {
    core::Random rng(5);
    // Fewer value groups than answers: only the variants with values are drawn.
    const Variants fewer = parseVariants("1,2,3=a*b");
    // Three answers but two value groups: only variants 1 and 2 can be shown.
    EXPECT_EQ(usableVariants(fewer), 2);
    for (int i = 0; i < 100; ++i) {
        const int n = drawVariant(fewer, rng);
        EXPECT_TRUE(n == 1 || n == 2);
        EXPECT_TRUE(variantUsable(fewer, n));
    }
    // No "=": no values at all; the one draw is not usable and has no values, and nothing breaks.
    for (const std::string key : {"1,2,3", "", "="}) {
        const Variants none = parseVariants(key);
        const int n = drawVariant(none, rng);
        EXPECT_EQ(n, 1) << key;
        EXPECT_EQ(variantValues(none, 5), std::vector<std::string>{}) << key;
        EXPECT_EQ(variantAnswer(none, 7), "") << key;
    }
    EXPECT_FALSE(variantUsable(parseVariants("1,2,3"), 1));
}

// A placeholder takes the longest number that names a value. With ten values "Z10" is the tenth;
// with two, "Z12" is Z1 followed by "2". "Z0", "Z05" and a bare "Z" name nothing and stay.
TEST(VariantTest, PlaceholdersAreReplacedOnceAndWhole) {
    std::vector<std::string> ten;
    for (int i = 1; i <= 10; ++i) {
        ten.push_back("v" + std::to_string(i));
    }
    struct Case {
        std::string html;
        std::vector<std::string> values;
        std::string out;
    } cases[] = {
        {"Z1 + Z2 = ?", {"3", "4"}, "3 + 4 = ?"},
        {"Z1Z1 Z3", {"a", "b"}, "aa Z3"},
        {"Z10 and Z1", ten, "v10 and v1"},
        {"Z12", {"a", "b"}, "a2"}, // only two values: Z1 followed by "2"
        {"Z1", {"Z2", "x"}, "Z2"}, // a value put in is not searched again
        {"Z0 Z05 Z", {"a"}, "Z0 Z05 Z"},
        {"Z1", {}, "Z1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(substituteValues(c.html, c.values), c.out) << c.html;
    }
}

TEST(ListChoiceTest, ShuffledItemsKeepTheCorrectPosition) {
    core::Random rng(11);
    std::set<std::string> firsts;
    for (int round = 0; round < 300; ++round) {
        // The number before '=' is the 1-based position of the right item in the key ("green").
        // After the shuffle, correct holds that item's new 1-based position as text. Items are
        // trimmed, and quotes keep the comma inside "a,b".
        const ShuffledList l = shuffleList("2= red , green,blue,\"a,b\"", rng);
        ASSERT_EQ(l.items.size(), 4u);
        std::vector<std::string> sorted = l.items;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<std::string>{"\"a,b\"", "blue", "green", "red"}));
        ASSERT_FALSE(l.correct.empty());
        EXPECT_EQ(l.items[std::stoul(l.correct) - 1], "green");
        firsts.insert(l.items.front());
    }
    EXPECT_EQ(firsts.size(), 4u); // every item comes first sometimes
}

TEST(ListChoiceTest, KeysThatNameNoItemLeaveNoPosition) {
    core::Random rng(1);
    // A missing, zero, out-of-range or non-numeric position leaves correct empty, but the items
    // are still produced, even for an empty key.
    for (const std::string key : {"0=a,b", "5=a,b", "a,b", "=a,b", "", "x=a"}) {
        const ShuffledList l = shuffleList(key, rng);
        EXPECT_EQ(l.correct, "") << key;
        EXPECT_FALSE(l.items.empty()) << key;
    }
    EXPECT_EQ(shuffleList("1=a", rng).correct, "1");
}

TEST(LabelsTest, SequenceLabelsCycleThroughTheKeyLength) {
    // There are always nine labels. The first key-length of them read 1..n and the rest are empty,
    // and the cycle wraps from n back to 1.
    const auto captions = sequenceCaptions("312");
    EXPECT_EQ(captions, (std::vector<std::string>{"1", "2", "3", "", "", "", "", "", ""}));
    EXPECT_EQ(nextSequenceCaption("1", "312"), "2");
    EXPECT_EQ(nextSequenceCaption("3", "312"), "1");
    // A key longer than the nine labels cycles through 1..9.
    EXPECT_EQ(sequenceCaptions("1234567891").back(), "9");
    EXPECT_EQ(nextSequenceCaption("9", "1234567891"), "1");
    // The reading joins the first n captions: "1", "2", "3" give "123".
    EXPECT_EQ(labelReading(captions, 3), "123");
}

TEST(LabelsTest, CorrespondenceLabelsCycleUpToTheHighestSymbol) {
    const std::string dash = "–"_w;
    // The symbols run from the first up to the highest in the key, so "313" gives "123" with the 2
    // filled in. A letter key ignores digits, and "0" gives none.
    EXPECT_EQ(correspondenceSymbols("ВАБ"_w), "АБВ"_w);
    EXPECT_EQ(correspondenceSymbols("313"), "123");
    EXPECT_EQ(correspondenceSymbols("А1"_w), "А"_w); // a letter key: the digit counts for nothing
    EXPECT_EQ(correspondenceSymbols("0"), "");
    const auto captions = correspondenceCaptions("ВАБ"_w);
    EXPECT_EQ(captions[0], "1" + dash + "А"_w);
    EXPECT_EQ(captions[2], "3" + dash + "А"_w);
    EXPECT_EQ(captions[3], "");
    EXPECT_EQ(correspondenceCaptions("21")[1], "2" + dash + "1");

    const std::string symbols = "АБВ"_w;
    EXPECT_EQ(nextCorrespondenceCaption("2" + dash + "А"_w, symbols), "2" + dash + "Б"_w);
    EXPECT_EQ(nextCorrespondenceCaption("2" + dash + "В"_w, symbols), "2" + dash + "А"_w);
    // A symbol outside the list restarts at the first; an empty list leaves the caption as it is.
    EXPECT_EQ(nextCorrespondenceCaption("2" + dash + "Г"_w, symbols), "2" + dash + "А"_w);
    EXPECT_EQ(nextCorrespondenceCaption("2" + dash + "А"_w, ""), "2" + dash + "А"_w);
    // The reading takes the part after each dash: "В", then "А".
    EXPECT_EQ(labelReading({"1" + dash + "В"_w, "2" + dash + "А"_w}, 2), "ВА"_w);
}

TEST(TilesTest, LabelNamesToggleTheirTile) {
    std::string tiles(9, '0');
    // Only names starting "LOt" followed by a tile number count; anything else gives 0.
    EXPECT_EQ(tileNumber("LOt3"), 3);
    EXPECT_EQ(tileNumber("LOt0"), 0);
    EXPECT_EQ(tileNumber("BOt3"), 0);
    EXPECT_EQ(tileNumber("LOt"), 0);
    // A toggle flips character n-1 between '0' and '1'. Tile 0 and tiles past 9 are refused.
    EXPECT_TRUE(toggleTile(tiles, 3));
    EXPECT_EQ(tiles, "001000000");
    EXPECT_TRUE(toggleTile(tiles, 3));
    EXPECT_EQ(tiles, "000000000");
    EXPECT_FALSE(toggleTile(tiles, 0));
    EXPECT_FALSE(toggleTile(tiles, 10));
    // The tile count is the key length, capped at 9: 11 characters give 9.
    EXPECT_EQ(numberedTiles("0110"), 4);
    EXPECT_EQ(numberedTiles("01101101010"), 9);
}

} // namespace
} // namespace kv::player
