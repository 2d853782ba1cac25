/*
 * Turns RTF into text in one pass, keeping a stack with one flag per open group that says whether
 * the group's text is left out. A new group inherits its parent's flag. A destination word at the
 * start of a group, or a \*, sets the flag for that group.
 */
#include "forms/rtftext.h"

#include <cctype>
#include <vector>

namespace kv::forms {

namespace {
// Checked only for the first control word of a group.
bool isSkippedDestination(const std::string& word) {
    static const char* const skipped[] = {"fonttbl",
                                          "colortbl",
                                          "stylesheet",
                                          "info",
                                          "pict",
                                          "header",
                                          "footer",
                                          "listtable",
                                          "listoverridetable",
                                          "rsidtbl",
                                          "generator",
                                          "themedata",
                                          "colorschememapping",
                                          "latentstyles",
                                          "datastore"};
    for (const char* s : skipped) {
        if (word == s) {
            return true;
        }
    }
    return false;
}

// Returns the value of a hex digit in either case, and -1 for any other character.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}
} // namespace

std::string rtfToText(std::string_view rtf) {
    if (rtf.substr(0, 5) != "{\\rtf") {
        return std::string(rtf); // not RTF: shown as it is
    }
    std::string out;
    // The bottom entry belongs to the outermost level, and a surplus '}' never removes it.
    std::vector<bool> skip{false}; // per group: its text is left out
    bool groupStart = false;
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            skip.push_back(skip.back());
            groupStart = true;
            continue;
        }
        if (c == '}') {
            if (skip.size() > 1) {
                skip.pop_back();
            }
            groupStart = false;
            continue;
        }
        // Tells whether this character directly follows a '{', so that a destination word can
        // start a group.
        const bool first = groupStart;
        groupStart = false;
        if (c == '\\' && i + 1 < rtf.size()) {
            const char n = rtf[i + 1];
            // \'e9 gives the byte 14*16+9 = 233. Invalid digits give nothing, but the four
            // characters are still used up.
            if (n == '\'' && i + 3 < rtf.size()) {
                const int hi = hexValue(rtf[i + 2]), lo = hexValue(rtf[i + 3]);
                if (hi >= 0 && lo >= 0 && !skip.back()) {
                    out += static_cast<char>(hi * 16 + lo);
                }
                i += 3;
                continue;
            }
            if (n == '*') {
                skip.back() = true;
                ++i;
                continue;
            }
            // Control symbols: \\, \{ and \} give the character itself, \~ gives a blank, and the
            // others give nothing.
            if (!std::isalpha(static_cast<unsigned char>(n))) {
                if (!skip.back() && (n == '\\' || n == '{' || n == '}')) {
                    out += n;
                } else if (!skip.back() && n == '~') {
                    out += ' ';
                }
                ++i;
                continue;
            }
            std::size_t j = i + 1;
            std::string word;
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) {
                word += rtf[j++];
            }
            // A numeric parameter such as the 24 in \fs24 is read past and ignored, and one blank
            // after it belongs to the control word.
            while (j < rtf.size() && (rtf[j] == '-' || std::isdigit(static_cast<unsigned char>(rtf[j])))) {
                ++j;
            }
            if (j < rtf.size() && rtf[j] == ' ') {
                ++j;
            }
            // This is one less than j because the loop adds one.
            i = j - 1;
            if (first && isSkippedDestination(word)) {
                skip.back() = true;
            } else if (!skip.back()) {
                if (word == "par" || word == "line") {
                    out += "\r\n";
                } else if (word == "tab") {
                    out += '\t';
                }
            }
            continue;
        }
        // Line breaks in the RTF source are only formatting; output breaks come from \par and
        // \line.
        if (c == '\r' || c == '\n' || skip.back()) {
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace kv::forms
