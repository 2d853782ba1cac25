#pragma once
// Sections of INI files read by Windows rules: "[name]" opens a section (names compare without regard to
// letter case; the first section of a name counts), a line without "=" is ignored, the key is the text
// before the first "=" and the value the text after it, both without surrounding blanks.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv::formats {

using IniSection = std::vector<std::pair<std::string, std::string>>; // key, value in file order

// The key=value lines of a section of the INI text; empty when there is no such section.
IniSection iniSection(std::string_view iniText, std::string_view section);

} // namespace kv::formats
