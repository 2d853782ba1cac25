#pragma once
// Text helpers over Windows-1251 strings.

#include <string>
#include <string_view>
#include <vector>

namespace kv::core {

// Upper case of Latin and Cyrillic letters of Windows-1251 (ё -> Ё included); other bytes unchanged.
char upperChar(char c);
std::string upper(std::string_view text);

// Trimming: leading blanks, tabs and line breaks; trailing blanks.
std::string_view ltrim(std::string_view text);
std::string_view rtrim(std::string_view text);
std::string_view alltrim(std::string_view text);

// List split: the text split at every occurrence of sep, empty pieces kept; a separator inside a pair of
// double quotes or a pair of single quotes does not split, the quotes stay in the pieces, and an unmatched
// quote protects the rest of the text.
std::vector<std::string> listSplit(std::string_view text, std::string_view sep);

// Token pick: the n-th (1-based) token of text whose separators are any of the characters in seps.
// Runs of separators count as one and leading separators are skipped. Empty when there is no such token.
std::string tokenPick(std::string_view text, int n, std::string_view seps);
int tokenCount(std::string_view text, std::string_view seps);

// Text equality: left equals right when it begins with it; an empty right side matches anything.
bool textEq(std::string_view left, std::string_view right);
bool exactEq(std::string_view left, std::string_view right);

// Every occurrence of what replaced by with, in one left-to-right pass without overlap.
std::string replaceAll(std::string_view text, std::string_view what, std::string_view with);

// Text before / after the first occurrence of a separator (whole text / empty when absent).
std::string_view before(std::string_view text, std::string_view sep);
std::string_view after(std::string_view text, std::string_view sep);

bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);

// "&", "<", ">", '"' and "'" as character references, so that a text shows as text in a page.
std::string htmlEscape(std::string_view text);

} // namespace kv::core
