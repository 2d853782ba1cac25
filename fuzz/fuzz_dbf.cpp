// The table reader on any bytes: no crash, and a table it accepts is written and read back unchanged (field
// names are written in capitals, cut to ten characters, and character fields without decimals, as dBase III
// keeps them; the bytes written read back give the same bytes again, except a number too wide for its field,
// which is written as asterisks and so cannot come back).

#include "core/text.h"
#include "formats/dbf.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>
#include <vector>

namespace {
std::vector<kv::core::DbField> asWritten(std::vector<kv::core::DbField> fields) {
    for (auto& f : fields) {
        f.name = kv::core::upper(f.name).substr(0, 10);
        f.decimals = f.type == 'C' ? 0 : f.decimals;
    }
    return fields;
}

// Whether every byte where the two files differ lies in a field of the first that is all asterisks.
bool differOnlyInOverflows(std::string_view first, std::string_view second,
                           const std::vector<kv::core::DbField>& fields, std::size_t records) {
    if (first.size() != second.size()) {
        return false;
    }
    std::size_t pos = 32 + 32 * fields.size() + 1;
    if (first.substr(0, pos) != second.substr(0, pos)) {
        return false;
    }
    for (std::size_t r = 0; r < records; ++r) {
        if (first[pos] != second[pos]) {
            return false;
        }
        ++pos;
        for (const auto& f : fields) {
            const auto width = static_cast<std::size_t>(f.width);
            const std::string_view a = first.substr(pos, width);
            if (a != second.substr(pos, width) &&
                ((f.type != 'N' && f.type != 'F') || a.find_first_not_of('*') != std::string_view::npos)) {
                return false;
            }
            pos += width;
        }
    }
    return first.substr(pos) == second.substr(pos);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto table = kv::formats::parseDbf(bytes, &error);
    if (!table) {
        if (error.empty()) {
            std::abort(); // a refused file always says why
        }
        return 0;
    }
    // Long names of a dBase 7 table that agree in their first ten characters cannot be told apart in dBase III.
    const auto expected = asWritten(table->fields());
    std::set<std::string> names;
    for (const auto& f : expected) {
        if (!names.insert(f.name).second) {
            return 0;
        }
    }
    const kv::formats::DbfDate date{2024, 1, 1};
    const std::string written = kv::formats::serializeDbf(*table, date);
    const auto again = kv::formats::parseDbf(written);
    if (!again || again->recordCount() != table->recordCount() || again->fields() != expected) {
        std::abort();
    }
    const std::string rewritten = kv::formats::serializeDbf(*again, date);
    if (rewritten != written && !differOnlyInOverflows(written, rewritten, expected, table->recordCount())) {
        std::abort();
    }
    return 0;
}
