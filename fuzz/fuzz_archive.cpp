// The container reader on any bytes: every entry of the table lies inside the file, and extraction writes
// only plain files directly into its own folder (nothing above it, nothing in a folder below it).

#include "formats/archive.h"

#include "fuzzsupport.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    const auto entries = kv::formats::READDESCRARH(in, size);
    for (const auto& e : entries) {
        if (e.offset > size || e.size > size - e.offset) {
            std::abort();
        }
    }

    // The extraction folder lies a few levels down, so that a name climbing out of it ("..", "../..") lands
    // somewhere inside the run's folder, where it is seen.
    const fs::path archive = kv::fuzz::workFolder() / "a.pkd";
    const fs::path deep = kv::fuzz::workFolder() / "d1" / "d2" / "d3";
    const fs::path out = deep / "out";
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(out);
    std::ofstream(archive, std::ios::binary) << bytes;
    for (bool bzip : {false, true}) {
        kv::formats::FILEFROMARH(archive.string(), std::nullopt, bzip, out.string() + "/");
    }
    // Nothing but the archive, the folders down to the extraction folder and, directly inside it, plain files.
    for (const auto& e : fs::recursive_directory_iterator(kv::fuzz::workFolder())) {
        const fs::path& p = e.path();
        const bool chain = e.is_directory() && !e.is_symlink() &&
                           (p == deep || p == deep.parent_path() || p == deep.parent_path().parent_path());
        if (p == archive || p == out || chain) {
            continue;
        }
        if (p.parent_path() != out || !e.is_regular_file() || e.is_symlink() ||
            !kv::formats::isSafeEntryName(p.filename().string())) {
            std::abort();
        }
    }
    return 0;
}
