#include "formats/dbf.h"

#include "core/fileio.h"
#include "core/number.h"
#include "core/text.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace kv::formats {

namespace {

constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kDescriptorSize = 32;

unsigned byteAt(std::string_view bytes, std::size_t pos) {
    return static_cast<unsigned char>(bytes[pos]);
}

std::uint32_t le(std::string_view bytes, std::size_t pos, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value |= static_cast<std::uint32_t>(byteAt(bytes, pos + i)) << (8 * i);
    }
    return value;
}

void putLe(std::string& out, std::size_t pos, std::uint32_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        out[pos + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

std::optional<core::DbTable> fail(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
    return std::nullopt;
}

std::string encodeValue(const core::DbTable& table, std::size_t rec, const core::DbField& field) {
    const auto width = static_cast<std::size_t>(field.width);
    std::string text;
    switch (field.type) {
    case 'N':
    case 'F': {
        text = core::writeNumber(table.getN(rec, field.name), field.decimals);
        if (text.size() > width) {
            return std::string(width, '*');
        }
        return std::string(width - text.size(), ' ') + text;
    }
    case 'L':
        text = table.getL(rec, field.name) ? "T" : "F";
        break;
    default:
        text = table.getC(rec, field.name);
        break;
    }
    text.resize(width, ' ');
    return text;
}

} // namespace

std::optional<core::DbTable> parseDbf(std::string_view bytes, std::string* error) {
    if (bytes.size() < kHeaderSize + 1) {
        return fail(error, "file too short");
    }
    const unsigned version = byteAt(bytes, 0) & 0x07;
    if (version != 3) {
        return fail(error, "not a dBase III table");
    }
    const std::uint32_t recordCount = le(bytes, 4, 4);
    const std::size_t headerSize = le(bytes, 8, 2);
    const std::size_t recordSize = le(bytes, 10, 2);
    if (headerSize < kHeaderSize + 1 || headerSize > bytes.size()) {
        return fail(error, "bad header size");
    }

    std::vector<core::DbField> fields;
    std::size_t pos = kHeaderSize;
    std::size_t sum = 1;
    while (pos < headerSize && byteAt(bytes, pos) != 0x0D) {
        if (pos + kDescriptorSize > headerSize) {
            return fail(error, "field list cut short");
        }
        const std::string_view raw = bytes.substr(pos, 11);
        core::DbField field;
        field.name = std::string(raw.substr(0, std::min(raw.find('\0'), std::size_t{10})));
        field.type = static_cast<char>(core::upperChar(bytes[pos + 11]));
        field.width = static_cast<int>(byteAt(bytes, pos + 16));
        field.decimals = static_cast<int>(byteAt(bytes, pos + 17));
        if (field.name.empty() || field.width == 0) {
            return fail(error, "bad field descriptor");
        }
        sum += static_cast<std::size_t>(field.width);
        fields.push_back(std::move(field));
        pos += kDescriptorSize;
    }
    if (pos >= headerSize || fields.empty()) {
        return fail(error, "no field list");
    }
    if (recordSize < sum) {
        return fail(error, "record size smaller than its fields");
    }
    if (recordCount > 0 && (bytes.size() - headerSize) / recordSize < recordCount) {
        return fail(error, "records cut short");
    }

    core::DbTable table(fields);
    for (std::uint32_t r = 0; r < recordCount; ++r) {
        const std::string_view record = bytes.substr(headerSize + r * recordSize, recordSize);
        const std::size_t rec = table.appendBlank();
        table.setDeleted(rec, record[0] == '*');
        std::size_t at = 1;
        for (const auto& field : fields) {
            const std::string_view raw = record.substr(at, static_cast<std::size_t>(field.width));
            at += static_cast<std::size_t>(field.width);
            switch (field.type) {
            case 'N':
            case 'F':
                table.setN(rec, field.name, core::val(core::alltrim(raw)));
                break;
            case 'L':
                table.setL(rec, field.name, std::string_view("TtYy").find(raw[0]) != std::string_view::npos);
                break;
            default:
                table.setC(rec, field.name, core::rtrim(raw));
                break;
            }
        }
    }
    return table;
}

std::optional<core::DbTable> readDbf(std::string_view path, std::string* error) {
    const auto bytes = core::readFile(path);
    if (!bytes) {
        return fail(error, "cannot read the file");
    }
    return parseDbf(*bytes, error);
}

std::string serializeDbf(const core::DbTable& table, std::optional<DbfDate> date) {
    if (!date) {
        const auto today =
            std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
        date = DbfDate{static_cast<int>(today.year()), static_cast<int>(static_cast<unsigned>(today.month())),
                       static_cast<int>(static_cast<unsigned>(today.day()))};
    }
    const auto& fields = table.fields();
    std::size_t recordSize = 1;
    for (const auto& field : fields) {
        recordSize += static_cast<std::size_t>(field.width);
    }
    const std::size_t headerSize = kHeaderSize + kDescriptorSize * fields.size() + 1;

    std::string out(headerSize, '\0');
    out[0] = 0x03;
    out[1] = static_cast<char>(std::clamp(date->year - 1900, 0, 255));
    out[2] = static_cast<char>(date->month);
    out[3] = static_cast<char>(date->day);
    putLe(out, 4, static_cast<std::uint32_t>(table.recordCount()), 4);
    putLe(out, 8, static_cast<std::uint32_t>(headerSize), 2);
    putLe(out, 10, static_cast<std::uint32_t>(recordSize), 2);
    out[29] = static_cast<char>(kDbfLanguageCp1251);
    std::size_t pos = kHeaderSize;
    for (const auto& field : fields) {
        const std::string name = core::upper(field.name).substr(0, 10);
        std::copy(name.begin(), name.end(), out.begin() + static_cast<std::ptrdiff_t>(pos));
        out[pos + 11] = field.type;
        out[pos + 16] = static_cast<char>(field.width);
        out[pos + 17] = static_cast<char>(field.decimals);
        pos += kDescriptorSize;
    }
    out[pos] = 0x0D;

    for (std::size_t rec = 0; rec < table.recordCount(); ++rec) {
        out += table.isDeleted(rec) ? '*' : ' ';
        for (const auto& field : fields) {
            out += encodeValue(table, rec, field);
        }
    }
    out += '\x1A';
    return out;
}

bool writeDbf(std::string_view path, const core::DbTable& table, std::optional<DbfDate> date) {
    return core::writeFile(path, serializeDbf(table, date));
}

} // namespace kv::formats
