// What the fuzz targets share: the property check that ends the run with the failed condition, and a private
// folder for files a target writes.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// A property that does not hold: the line is named, and the run stops as at a crash.
#define check(condition)                                                                                               \
    ((condition)                                                                                                       \
         ? void()                                                                                                      \
         : (std::fprintf(stderr, "property failed: %s:%d: %s\n", __FILE__, __LINE__, #condition), std::abort()))

namespace kv::fuzz {

// A private folder for the run, removed when the run ends.
struct WorkFolder {
    std::filesystem::path path;
    WorkFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvfuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path = pattern;
    }
    ~WorkFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

inline const std::filesystem::path& workFolder() {
    static const WorkFolder folder;
    return folder.path;
}

} // namespace kv::fuzz
