#pragma once
// The widget-free pieces of answer entry: the number mask, the date format, the drawing and substitution of
// a variant, the shuffled choice list, the cycling captions of the sequence and correspondence labels and
// the answer tiles. The entry controls of the test window are built from these; judging reads the same
// pieces back. Texts are Windows-1251.

#include "core/random.h"

#include <string>
#include <string_view>
#include <vector>

namespace kv::player {

// The kind of answer a question's type letter asks for. A letter the player does not know is read as an
// option choice, the form a key takes when its type letter is missing.
enum class AnswerKind { Options, Text, Number, Date, Sequence, Correspondence, List, Variant, Plan };
AnswerKind answerKind(std::string_view aType);

// The key of a question: its stored answer, trimmed.
std::string questionKey(std::string_view aTrue);

// ---- number and date entry ----

// The input mask of a number box: "9" is a place for a digit (the first place also takes a sign), "."
// the decimal point. One integer place more than the number text has, exactly as many decimals.
struct NumberMask {
    std::string picture;   // "9999", "999.9"
    int integerPlaces = 1; // places before the point
    int decimals = 0;      // places after the point
};
// The mask of a number written as text: 125 gives 9999, 12.5 gives 999.9, 0.25 gives 99.99, -5 gives 999.
NumberMask numberMask(std::string_view numberText);
// The mask of a number key: from the text before the first "=" when the key is a range.
NumberMask numberMaskOfKey(std::string_view key);
// The number as the box shows it and as it is recorded: decimal, the mask's decimals, no leading blanks.
std::string maskedNumberText(double value, const NumberMask& mask);

// The date entry follows this format; the answer is recorded in it.
inline constexpr std::string_view kDateFormat = "dd.mm.yyyy";

// ---- variant substitution ----

// A variant key "a1,a2,...=g1*g2*...": the answers and the value groups, split by the quote rule.
struct Variants {
    std::vector<std::string> answers; // AOTVZSEL
    std::vector<std::string> groups;  // AOTVZVAL
    bool hasValues = false;           // the key has an "=": the value groups were written
};
Variants parseVariants(std::string_view key);
// How many variants can be shown: those that have both an answer and a value group (0 when the key has no
// "=", so no variant is usable).
int usableVariants(const Variants& v);
// RNDZ: a random index over the usable variants, 1 when there is none.
int drawVariant(const Variants& v, core::Random& rng);
// The answer of variant n, trimmed; empty when there is no such variant.
std::string variantAnswer(const Variants& v, int n);
// Whether variant n can be answered: it has an answer and a value group.
bool variantUsable(const Variants& v, int n);
// The values of group n (split at "," by the quote rule, not trimmed); empty when there is no such group.
std::vector<std::string> variantValues(const Variants& v, int n);
// The question HTML with every placeholder Z1, Z2, .. replaced by its value, in one pass: a placeholder is
// "Z" followed by the longest number that names a value (Z12 is the twelfth value when there are twelve,
// else Z1 followed by "2"), and a value put in is not searched again.
std::string substituteValues(std::string_view html, const std::vector<std::string>& values);
// A variant whose answer reads as a number above 0 is entered in a number box (masked by that answer);
// any other variant in a text box.
bool variantTakesNumber(std::string_view answer);

// ---- list choice ----

struct ShuffledList {
    std::vector<std::string> items; // in the order shown; the first is preselected
    std::string correct;            // COTVSPIS: 1-based shown position of the correct item, "" when none
};
// The items of a list key "k=item1,item2,..." in random order. Without "=" the whole key is the item list
// and no item is correct; a k that names no item leaves no item correct.
ShuffledList shuffleList(std::string_view key, core::Random& rng);

// ---- sequence and correspondence labels ----

inline constexpr int kLabelCount = 9;

// The captions of the nine sequence labels: 1, 2, .., N for the key's length N, empty past N.
std::vector<std::string> sequenceCaptions(std::string_view key);
// The caption after a click: the next number, back to "1" after the key's length (at most nine).
std::string nextSequenceCaption(std::string_view caption, std::string_view key);

// The symbols the correspondence labels cycle through: letters of "АБВГДЕЖЗИ" for a letter key, digits for a
// number key, up to the highest one the key uses. Empty when the key uses none of them.
std::string correspondenceSymbols(std::string_view key);
// The captions of the nine correspondence labels: the digit n, the dash "–" and the first symbol of the
// key's alphabet ("А" or "1"); empty past the key's length.
std::vector<std::string> correspondenceCaptions(std::string_view key);
// The caption after a click: its last character becomes the next of the symbols, the first after the last
// (also when it is none of them). An empty symbol list leaves the caption as it is.
std::string nextCorrespondenceCaption(std::string_view caption, std::string_view symbols);

// What a sequence or correspondence label reads as: the last character of its caption.
std::string labelReading(const std::vector<std::string>& captions, std::size_t count);

// ---- answer tiles ----

// The tile number named by a tile label ("LOt" followed by a digit 1..9); 0 for any other name.
int tileNumber(std::string_view labelName);
// Flips tile n of the nine tile states ("0"/"1" each); false when n is not 1..9.
bool toggleTile(std::string& tiles, int n);
// How many tiles carry a number for an option key (its length, at most nine).
int numberedTiles(std::string_view key);

} // namespace kv::player
