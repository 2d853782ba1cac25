#include "formats/dbf.h"

#include "core/cp1251.h"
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

// Where the field descriptors lie: dBase III to 5 and FoxPro use 32-byte descriptors after the 32-byte header;
// dBase 7 (level 7) uses 48-byte descriptors after a 68-byte header.
struct Layout {
    std::size_t first;      // offset of the first descriptor
    std::size_t size;       // bytes per descriptor
    std::size_t nameLength; // name field, zero-padded
    std::size_t type;       // offsets inside a descriptor
    std::size_t width;
    std::size_t decimals;
};
constexpr Layout kStandardLayout{kHeaderSize, kDescriptorSize, 11, 11, 16, 17};
constexpr Layout kLevel7Layout{68, 48, 32, 32, 33, 34};

// The field list of a table. The widths must add up to the record size less the deleted mark, so that no field
// is ever read from another field's bytes. A character field wider than 255 carries the high byte of its width
// in the decimals byte (Clipper, FoxPro); that reading is taken only when it is the one that fits the record.
std::optional<std::vector<core::DbField>> readFields(std::string_view bytes, std::size_t headerSize,
                                                     std::size_t recordSize, const Layout& layout, std::string& why) {
    std::vector<core::DbField> fields;
    std::size_t narrow = 1; // record size with one-byte widths
    std::size_t wide = 1;   // record size with the decimals byte as the high byte of character widths
    std::size_t pos = layout.first;
    while (pos < headerSize && byteAt(bytes, pos) != 0x0D) {
        if (pos + layout.size > headerSize) {
            why = "список полей обрывается"_w;
            return std::nullopt;
        }
        const std::string_view raw = bytes.substr(pos, layout.nameLength);
        core::DbField field;
        field.name = std::string(raw.substr(0, std::min(raw.find('\0'), layout.nameLength - 1)));
        field.type = static_cast<char>(core::upperChar(bytes[pos + layout.type]));
        field.width = static_cast<int>(byteAt(bytes, pos + layout.width));
        field.decimals = static_cast<int>(byteAt(bytes, pos + layout.decimals));
        if (field.name.empty() || (field.width == 0 && (field.type != 'C' || field.decimals == 0))) {
            why = "неверное описание поля"_w;
            return std::nullopt;
        }
        // Fields are found by name (letter case aside): a second field of a name would take the first one's
        // values on reading and writing.
        const std::string upperName = core::upper(field.name);
        for (const core::DbField& earlier : fields) {
            if (core::upper(earlier.name) == upperName) {
                why = "повторяется имя поля"_w;
                return std::nullopt;
            }
        }
        narrow += static_cast<std::size_t>(field.width);
        wide += static_cast<std::size_t>(field.width) + (field.type == 'C' ? 256u * field.decimals : 0u);
        fields.push_back(std::move(field));
        pos += layout.size;
    }
    if (pos >= headerSize || fields.empty()) {
        why = "нет списка полей"_w;
        return std::nullopt;
    }
    if (wide == recordSize && wide != narrow) {
        for (auto& field : fields) {
            if (field.type == 'C') {
                field.width += 256 * field.decimals;
                field.decimals = 0;
            }
        }
    } else if (narrow != recordSize) {
        why = "длина записи не совпадает с шириной полей"_w;
        return std::nullopt;
    }
    for (const auto& field : fields) {
        if (field.width == 0) {
            why = "неверное описание поля"_w;
            return std::nullopt;
        }
    }
    return fields;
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
        // One character assigned as a character: GCC 12 reports a false -Wrestrict for a literal assigned here.
        text.assign(1, table.getL(rec, field.name) ? 'T' : 'F');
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
        return fail(error, "файл слишком короткий"_w);
    }
    const unsigned version = byteAt(bytes, 0);
    const unsigned level = version & 0x07;
    const bool foxPro = version >= 0x30 && version <= 0x32;
    if (level != 3 && level != 4 && level != 5 && !foxPro) {
        return fail(error, "неизвестная версия таблицы"_w + " (" + std::to_string(version) + ")");
    }
    const std::uint32_t recordCount = le(bytes, 4, 4);
    const std::size_t headerSize = le(bytes, 8, 2);
    const std::size_t recordSize = le(bytes, 10, 2);
    if (headerSize < kHeaderSize + 1 || headerSize > bytes.size()) {
        return fail(error, "неверная длина заголовка"_w);
    }

    // Level 4 is written by dBase IV tools with the usual layout and by dBase 7 with the wider one.
    std::vector<core::DbField> fields;
    std::string problem;
    for (const Layout* layout : {&kStandardLayout, &kLevel7Layout}) {
        if (layout == &kLevel7Layout && level != 4) {
            break;
        }
        std::string why;
        if (auto found = readFields(bytes, headerSize, recordSize, *layout, why)) {
            fields = std::move(*found);
            break;
        }
        if (problem.empty()) {
            problem = std::move(why);
        }
    }
    if (fields.empty()) {
        return fail(error, problem);
    }

    // A header may count more records than the file holds: the whole records present are read.
    const std::size_t present = (bytes.size() - headerSize) / recordSize;
    const std::size_t count = std::min<std::size_t>(recordCount, present);
    core::DbTable table(fields);
    for (std::size_t r = 0; r < count; ++r) {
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
        return fail(error, "файл не читается"_w);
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
        out[pos + 16] = static_cast<char>(field.width & 0xFF);
        // A character field wider than 255 keeps the high byte of its width in the decimals byte.
        out[pos + 17] = static_cast<char>(field.type == 'C' ? (field.width >> 8) & 0xFF : field.decimals);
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
