// The INI reader on any text; the first line names the section asked for. Every pair it gives has a key and a
// value without surrounding blanks, a key without "=" or line break, and there are no more pairs than lines.

#include "formats/ini.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {
bool blankEdged(std::string_view s) {
    return !s.empty() && (s.front() == ' ' || s.front() == '\t' || s.back() == ' ' || s.back() == '\t');
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t eol = input.find('\n');
    const std::string_view section = input.substr(0, eol);
    const std::string_view text = eol == std::string_view::npos ? std::string_view() : input.substr(eol + 1);
    const auto pairs = kv::formats::iniSection(text, section);
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (pairs.size() > lines) {
        std::abort();
    }
    for (const auto& [key, value] : pairs) {
        if (blankEdged(key) || blankEdged(value) || key.find('=') != std::string::npos ||
            key.find('\n') != std::string::npos || value.find('\n') != std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
