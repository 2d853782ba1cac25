// The container reader on any bytes: every entry of the table lies inside the file, and extraction writes
// only plain files directly into its own folder.

#include "formats/archive.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A private folder for the run, holding the archive file and the extraction folder beside it.
const fs::path& workFolder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "kvfuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return fs::path(pattern);
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    const auto entries = kv::formats::READDESCRARH(in, size);
    for (const auto& e : entries) {
        if (e.offset > size || e.size > size - e.offset) {
            std::abort();
        }
    }

    const fs::path archive = workFolder() / "a.pkd";
    const fs::path out = workFolder() / "out";
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directory(out);
    std::ofstream(archive, std::ios::binary) << bytes;
    for (bool bzip : {false, true}) {
        kv::formats::FILEFROMARH(archive.string(), std::nullopt, bzip, out.string() + "/");
    }
    // Nothing but the archive and the extraction folder beside it; inside it plain files only.
    for (const auto& e : fs::directory_iterator(workFolder())) {
        if (e.path() != archive && e.path() != out) {
            std::abort();
        }
    }
    for (const auto& e : fs::directory_iterator(out)) {
        if (!e.is_regular_file() || e.is_symlink() || !kv::formats::isSafeEntryName(e.path().filename().string())) {
            std::abort();
        }
    }
    return 0;
}
