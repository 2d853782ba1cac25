#include "core/scratchlock.h"

#include "core/fileio.h"

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace kv::core {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLockName = ".kvlock";

fs::path folderPath(std::string_view scratch) {
    fs::path p = fsPath(scratch);
    return p.filename().empty() ? p.parent_path() : p;
}

} // namespace

void lockScratchFolder(std::string_view scratch) {
    // Locked under another name first, so that no other process ever sees the lock file unlocked.
    const fs::path lock = folderPath(scratch) / kLockName;
    fs::path taking = lock;
    taking += ".new";
    const int fd = ::open(taking.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(taking.c_str(), lock.c_str()) != 0) {
        ::unlink(taking.c_str());
        ::close(fd);
    }
    // The descriptor stays open, and the lock held, until the process ends.
}

void removeAbandonedScratchFolders(std::string_view scratch) {
    const fs::path own = folderPath(scratch);
    std::error_code ec;
    for (fs::directory_iterator it(own.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code dec;
        if (it->path() == own || !it->is_directory(dec) || it->is_symlink(dec)) {
            continue;
        }
        const fs::path lock = it->path() / kLockName;
        const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fs::remove_all(it->path(), dec);
        }
        ::close(fd);
    }
}

} // namespace kv::core
