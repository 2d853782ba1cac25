#pragma once
// Windows-1251 text. Inside the program every text is a std::string of Windows-1251 bytes;
// conversion to Unicode happens only where text meets Qt or the terminal. Paths are not texts: they keep the
// platform's own form (core/fileio.h).
//
// Russian literals are written in UTF-8 in the sources and turned into Windows-1251 at compile
// time with the _w literal:   std::string_view caption = "Создание теста"_w;

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv::core {

// Unicode code point of each byte 0x80..0xFF of Windows-1251 (0x98, unassigned, maps to U+0098).
inline constexpr std::array<char16_t, 128> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// Windows-1251 byte of a code point, or -1 when the code page cannot hold it.
constexpr int cp1251Byte(char32_t cp) {
    if (cp < 0x80) {
        return static_cast<int>(cp);
    }
    for (std::size_t i = 0; i < kCp1251High.size(); ++i) {
        if (kCp1251High[i] == cp) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

// What to do with a character that Windows-1251 cannot hold.
enum class Unmappable {
    Question,      // becomes "?"
    HtmlReference, // becomes a numeric character reference such as "&#8364;"
};

std::string toUtf8(std::string_view cp1251);
std::string fromUtf8(std::string_view utf8, Unmappable how = Unmappable::Question);

namespace detail {
template <std::size_t N> struct Cp1251Text {
    char data[N]{};
    std::size_t size = 0;
};

template <std::size_t N> consteval Cp1251Text<N> encodeLiteral(const char (&s)[N]) {
    Cp1251Text<N> out{};
    std::size_t i = 0;
    while (i + 1 < N) { // the last char is the terminating zero
        const auto b = static_cast<unsigned char>(s[i]);
        char32_t cp = 0;
        int extra = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else {
            throw "literal holds a character outside the Basic Multilingual Plane";
        }
        for (int k = 1; k <= extra; ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        i += 1 + extra;
        const int byte = cp1251Byte(cp);
        if (byte < 0) {
            throw "literal holds a character that Windows-1251 cannot hold";
        }
        out.data[out.size++] = static_cast<char>(byte);
    }
    return out;
}

// The encoded text of a literal, keyed by its characters.
template <char... Cs> struct LiteralStorage {
    static constexpr char source[] = {Cs..., '\0'};
    static constexpr auto value = encodeLiteral(source);
};
} // namespace detail

// A Windows-1251 literal: a std::string_view to static storage that can also be joined with "+".
struct Cp1251Literal : std::string_view {
    constexpr explicit Cp1251Literal(std::string_view sv) : std::string_view(sv) {}
    operator std::string() const { return std::string(data(), size()); }

    friend std::string operator+(const Cp1251Literal& a, std::string_view b) { return join(a, b); }
    friend std::string operator+(std::string_view a, const Cp1251Literal& b) { return join(a, b); }
    friend std::string operator+(const Cp1251Literal& a, const Cp1251Literal& b) { return join(a, b); }

private:
    static std::string join(std::string_view a, std::string_view b) {
        std::string out;
        out.reserve(a.size() + b.size());
        out.append(a);
        out.append(b);
        return out;
    }
};

namespace literals {
// "Текст"_w: the Windows-1251 bytes of a UTF-8 source literal, computed at compile time. The literal operator
// takes the characters as a pack (a GNU form that gcc and clang both take): with the literal as one object
// template argument instead, clang 14 crashes printing it in a note about a failed constant evaluation.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wgnu-string-literal-operator-template"
#endif
template <typename C, C... Cs> constexpr Cp1251Literal operator""_w() {
    using Storage = detail::LiteralStorage<Cs...>;
    return Cp1251Literal(std::string_view(Storage::value.data, Storage::value.size));
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
} // namespace literals

} // namespace kv::core

using namespace kv::core::literals; // NOLINT: the _w literal is used everywhere
