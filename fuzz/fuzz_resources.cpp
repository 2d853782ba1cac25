// The resource store of a program file on any bytes: every resource listed lies inside the file before the
// footer, and reading it gives exactly its size in bytes, bytes that the file holds. Adding a resource and
// writing the program again keeps every resource of the store and its data, and adds the new one; a file
// without a store is kept whole as the program image.

#include "core/atomicfile.h"
#include "core/text.h"
#include "formats/resources.h"

#include "fuzzsupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const fs::path program = kv::fuzz::workFolder() / "program";
    std::ofstream(program, std::ios::binary | std::ios::trunc) << bytes;

    const auto list = kv::formats::listResources(program.string());
    check(list.has_value());
    check(list->empty() || size >= 40);
    const std::string_view beforeFooter = bytes.substr(0, size < 40 ? 0 : size - 40);
    bool clash = false;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const auto& res = (*list)[i];
        check(res.size <= beforeFooter.size());
        // Names compare regardless of Latin letter case: the first of a name and type is the one found.
        bool first = true;
        for (std::size_t j = 0; j < i; ++j) {
            first = first && !(kv::core::upper((*list)[j].name) == kv::core::upper(res.name) &&
                               kv::core::upper((*list)[j].type) == kv::core::upper(res.type));
        }
        clash = clash || !first || res.name.empty() || res.type.empty();
        if (!first) {
            continue;
        }
        const auto found = kv::formats::findResource(program.string(), res.name, res.type);
        check(found && found->size() == res.size && beforeFooter.find(*found) != std::string_view::npos);
    }

    // Written again with one resource more; a name that its own store holds twice is left out of the check.
    if (clash) {
        return 0;
    }
    // The new file is read where it is written, before it would be committed (and synced to disk).
    kv::core::AtomicFile out;
    check(out.open(kv::fuzz::workFolder(), "copy"));
    check(kv::formats::writeProgramWithResources(program.string(), {{"KVFUZZ", "ADDED", "added"}}, out) == 0);
    const fs::path copy = out.tempPath();
    const auto again = kv::formats::listResources(copy.string());
    check(again.has_value());
    if (list->empty()) {
        // Without a store the whole file is the program image, copied as it is.
        std::ifstream in(copy, std::ios::binary);
        std::string head(size, '\0');
        check(in.read(head.data(), static_cast<std::streamsize>(size)) && head == bytes);
    }
    bool replaced = false;
    for (const auto& res : *list) {
        replaced = replaced || (kv::core::upper(res.name) == "KVFUZZ" && kv::core::upper(res.type) == "ADDED");
    }
    check(again->size() == list->size() + (replaced ? 0 : 1));
    for (const auto& res : *again) {
        const auto now = kv::formats::findResource(copy.string(), res.name, res.type);
        const bool added = kv::core::upper(res.name) == "KVFUZZ" && kv::core::upper(res.type) == "ADDED";
        check(now.has_value());
        if (added) {
            check(*now == "added");
        } else {
            check(now == kv::formats::findResource(program.string(), res.name, res.type));
        }
    }
    return 0;
}
