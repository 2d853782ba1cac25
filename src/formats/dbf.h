#pragma once
// dBase table files (.dbf): a 32-byte header, 32-byte field descriptors ended by 0x0D, fixed-width records
// each led by a deleted mark (' ' or '*'), and an end-of-file byte 0x1A. Integers are little-endian.
// Read: dBase III to 5 with or without memo (version bytes 0x03, 0x83, 0x04, 0x8B, 0xF5 ...), dBase 7 (48-byte
// descriptors), Visual FoxPro (0x30 to 0x32); character fields wider than 255 with the high byte of the width
// in the decimals byte. Written: dBase III (0x03), wide character fields in the same way, and the language
// driver 0xC9 (Windows-1251) so that other programs decode texts right.

#include "core/dbtable.h"

#include <optional>
#include <string>
#include <string_view>

namespace kv::formats {

struct DbfDate {
    int year = 2024;
    int month = 1;
    int day = 1;
};

inline constexpr unsigned char kDbfLanguageCp1251 = 0xC9;

// Parses the bytes of a table file. A header that counts more records than the file holds gives the whole
// records present. A damaged file, or one whose field widths do not add up to its record size, gives no table
// and, when error is given, a short description of the fault (Windows-1251).
std::optional<core::DbTable> parseDbf(std::string_view bytes, std::string* error = nullptr);
std::optional<core::DbTable> readDbf(std::string_view path, std::string* error = nullptr);

// The bytes of a table file holding the table; date is the header's date of last update (today when omitted).
// A number too wide for its field is written as asterisks, as dBase does. Field widths must not exceed 255,
// except for character fields.
std::string serializeDbf(const core::DbTable& table, std::optional<DbfDate> date = std::nullopt);
bool writeDbf(std::string_view path, const core::DbTable& table, std::optional<DbfDate> date = std::nullopt);

} // namespace kv::formats
