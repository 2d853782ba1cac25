#include "core/scratch.h"

#include "core/cp1251.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::core {

std::string createScratchFolder(std::string_view tempRoot) {
    std::string root(tempRoot);
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    const std::string shared = root + "/kvts";
    // The shared parent works like /tmp itself: anyone may create an entry, nobody may remove another's.
    if (::mkdir(toUtf8(shared).c_str(), 01777) == 0) {
        ::chmod(toUtf8(shared).c_str(), 01777);
    }
    for (const std::string& pattern : {shared + "/XXXXXX", root + "/kvts-XXXXXX"}) {
        std::string buf = toUtf8(pattern);
        if (::mkdtemp(buf.data()) != nullptr) { // mode 0700, unique
            return fromUtf8(buf) + "/";
        }
    }
    return {};
}

void removeScratchFolderIfEmpty(std::string_view path) {
    if (!path.empty()) {
        ::rmdir(toUtf8(path).c_str()); // fails, as wanted, when the folder still holds files
    }
}

} // namespace kv::core
