/*
 * Converts between Windows-1251 bytes and UTF-8 at run time. toUtf8 looks each high byte up in
 * kCp1251High and encodes its code point. fromUtf8 decodes UTF-8 one sequence at a time and maps
 * each code point back through kReverse, a table built at compile time from the same array. A code
 * point with no byte is replaced as the caller's Unmappable asks.
 */
#include "core/cp1251.h"

namespace kv::core {

namespace {

constexpr std::array<int, 0x2200> buildReverse() {
    std::array<int, 0x2200> table{};
    // Every slot starts at -1, meaning no byte, so code points absent from kCp1251High read as
    // unmappable.
    for (auto& v : table) {
        v = -1;
    }
    for (std::size_t i = 0; i < kCp1251High.size(); ++i) {
        table[kCp1251High[i]] = static_cast<int>(0x80 + i);
    }
    return table;
}

// Windows-1251 byte of each code point below U+2200 (the highest mapped one is U+2122).
constexpr auto kReverse = buildReverse();

void appendUtf8(std::string& out, char32_t cp) {
    // Encodes by length: below U+0080 one byte, below U+0800 two, below U+10000 three, else four;
    // U+00E9, for example, becomes C3 A9.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; a malformed byte decodes as U+FFFD and advances by one.
char32_t decodeUtf8(std::string_view text, std::size_t& i) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    if (b < 0x80) {
        ++i;
        return b;
    }
    if ((b & 0xE0) == 0xC0) {
        extra = 1;
        cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        cp = b & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + extra >= text.size()) { // truncated sequence
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += 1 + extra;
    return cp;
}

} // namespace

std::string toUtf8(std::string_view cp1251) {
    std::string out;
    // Each high byte grows to two or three UTF-8 bytes, hence the doubled reserve.
    out.reserve(cp1251.size() * 2);
    for (char c : cp1251) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            appendUtf8(out, kCp1251High[b - 0x80]);
        }
    }
    return out;
}

std::string fromUtf8(std::string_view utf8, Unmappable how) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const char32_t cp = decodeUtf8(utf8, i);
        // Code points at or above the table's size have no byte, and that includes every U+FFFD
        // from a malformed sequence.
        const int byte = cp < kReverse.size() ? kReverse[cp] : -1;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (byte >= 0) {
            out += static_cast<char>(byte);
        } else if (how == Unmappable::HtmlReference) {
            // The reference carries the decimal code point, so a malformed byte's U+FFFD is
            // written as &#65533;.
            out += "&#" + std::to_string(static_cast<unsigned long>(cp)) + ";";
        } else {
            out += '?';
        }
    }
    return out;
}

} // namespace kv::core
