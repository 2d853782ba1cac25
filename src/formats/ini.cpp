/*
 * Scans the INI text line by line and collects the key=value pairs of the first section whose name
 * matches, letter case aside. It stops at the next section header after that one.
 */
#include "formats/ini.h"

#include "core/text.h"

namespace kv::formats {

namespace {
std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}
} // namespace

IniSection iniSection(std::string_view iniText, std::string_view section) {
    IniSection lines;
    const std::string wanted = core::upper(trimBlanks(section));
    bool inside = false;
    bool seen = false;
    std::size_t pos = 0;
    // The <= also handles a last line with no newline; an empty text is one empty line.
    while (pos <= iniText.size()) {
        auto end = iniText.find('\n', pos);
        if (end == std::string_view::npos) {
            end = iniText.size();
        }
        std::string_view line = iniText.substr(pos, end - pos);
        pos = end + 1;
        // A CR left by CRLF line ends is dropped before trimming.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        line = trimBlanks(line);
        if (!line.empty() && line.front() == '[') {
            if (inside) {
                break; // the first section of the name is the one that counts
            }
            const auto close = line.find(']');
            // A header with no "]" takes the rest of the line as its name.
            const auto name = line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
            inside = !seen && core::upper(trimBlanks(name)) == wanted;
            seen = seen || inside;
            continue;
        }
        if (!inside || line.empty() || line.front() == ';') {
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) {
            continue;
        }
        // The split is at the first "=", so "a = b=c" gives key "a" and value "b=c".
        lines.emplace_back(std::string(trimBlanks(line.substr(0, eq))), std::string(trimBlanks(line.substr(eq + 1))));
    }
    return lines;
}

} // namespace kv::formats
