#include "core/scratch.h"

#include "core/fileio.h"
#include "core/scratchlock.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::core {

namespace {

// True when path, not followed if it is a link, is a real folder that nobody but root or this user controls:
// owned by root or by the current user and, when others may write to it, with the sticky bit, so that nobody
// else can remove or replace what is made inside.
bool trustedFolder(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return false;
    }
    if (st.st_uid != 0 && st.st_uid != ::geteuid()) {
        return false;
    }
    const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return !othersWrite || (st.st_mode & S_ISVTX) != 0;
}

// A new private folder (mode 0700) from a mkdtemp pattern, checked after creation; empty when none.
std::string makePrivate(std::string pattern) {
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    if (!trustedFolder(pattern)) {
        ::rmdir(pattern.c_str());
        return {};
    }
    return pattern;
}

} // namespace

std::string createScratchFolder(std::string_view tempRoot) {
    std::string root(tempRoot);
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    const std::string shared = root + "/kvts";
    // The shared parent works like /tmp itself: anyone may create an entry, nobody may remove another's.
    if (::mkdir(shared.c_str(), 01777) == 0) {
        ::chmod(shared.c_str(), 01777);
    }
    // A parent that someone else controls (a link, another user's folder, a folder anyone may empty) is not
    // used: the private fallback folder sits directly in the temp folder.
    // A folder is only worked in once this program has claimed it; a folder that could not be claimed (the lock
    // not had in time, the owner record not written) is removed again and another one is made.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string folder;
        if (trustedFolder(shared)) {
            folder = makePrivate(shared + "/XXXXXX");
        }
        if (folder.empty()) {
            folder = makePrivate(root + "/kvts-XXXXXX");
        }
        if (folder.empty()) {
            return {};
        }
        if (claimScratchFolder(folder)) {
            return folder + "/";
        }
        ::rmdir(folder.c_str()); // fails, as wanted, when the folder is not ours to remove
    }
    return {};
}

std::string systemTempFolder() {
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    return ec || temp.empty() ? std::string("/tmp") : fromFsPath(temp);
}

void removeScratchFolderIfEmpty(std::string_view path) {
    if (path.empty()) {
        return;
    }
    // The owner record goes only when it is all the folder holds; a folder left with other files keeps it, and
    // the next program that starts removes the folder once this process has ended.
    const std::filesystem::path folder = fsPath(path);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename() != kScratchOwnerFile) {
            return;
        }
    }
    ::unlink((folder / std::string(kScratchOwnerFile)).c_str());
    ::rmdir(std::string(path).c_str()); // fails, as wanted, when a file came meanwhile
}

} // namespace kv::core
