// The table reader on any bytes: no crash, and a table it accepts is written and read back unchanged (field
// names are written in capitals and character fields without decimals, as dBase keeps them; the bytes written
// read back give the same bytes again).

#include "core/text.h"
#include "formats/dbf.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {
std::vector<kv::core::DbField> asWritten(std::vector<kv::core::DbField> fields) {
    for (auto& f : fields) {
        f.name = kv::core::upper(f.name);
        f.decimals = f.type == 'C' ? 0 : f.decimals;
    }
    return fields;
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
    const kv::formats::DbfDate date{2024, 1, 1};
    const std::string written = kv::formats::serializeDbf(*table, date);
    const auto again = kv::formats::parseDbf(written);
    if (!again || again->recordCount() != table->recordCount() || again->fields() != asWritten(table->fields()) ||
        kv::formats::serializeDbf(*again, date) != written) {
        std::abort();
    }
    return 0;
}
