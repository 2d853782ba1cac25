#pragma once
// dBase III table files (.dbf): a 32-byte header, 32-byte field descriptors ended by 0x0D, fixed-width
// records each led by a deleted mark (' ' or '*'), and an end-of-file byte 0x1A. Integers are little-endian.
// Written files carry the language driver 0xC9 (Windows-1251) so that other programs decode texts right.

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

// Parses the bytes of a table file. A damaged or truncated file gives no table and, when error is given,
// a short description of the fault.
std::optional<core::DbTable> parseDbf(std::string_view bytes, std::string* error = nullptr);
std::optional<core::DbTable> readDbf(std::string_view path, std::string* error = nullptr);

// The bytes of a table file holding the table; date is the header's date of last update (today when omitted).
// A number too wide for its field is written as asterisks, as dBase does. Field widths must not exceed 255.
std::string serializeDbf(const core::DbTable& table, std::optional<DbfDate> date = std::nullopt);
bool writeDbf(std::string_view path, const core::DbTable& table, std::optional<DbfDate> date = std::nullopt);

} // namespace kv::formats
