#include "core/scratchlock.h"

#include "core/fileio.h"
#include "core/processstat.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace kv::core {

namespace fs = std::filesystem;

namespace {

fs::path folderPath(std::string_view scratch) {
    fs::path p = fsPath(scratch);
    return p.filename().empty() ? p.parent_path() : p;
}

// The start time of a process (clock ticks after boot); empty when it does not run.
std::string processStartTime(long pid) {
    const auto stat = processStat(pid);
    return stat ? stat->startTime : std::string();
}

// True when the owner recorded in the folder still runs: the same process id with the same start time, so that a
// process id used again by an unrelated process does not count.
bool recordedOwnerRuns(const fs::path& folder) {
    std::ifstream in(folder / std::string(kScratchOwnerFile));
    long pid = 0;
    std::string started;
    if (!(in >> pid >> started)) {
        return false;
    }
    const std::string now = processStartTime(pid);
    return !now.empty() && now == started;
}

// A folder without an owner record whose lock nobody holds was left by a program killed while it made the folder
// (the lock is taken before the record is written), or is being made this instant: it holds at most the record
// being written. Only its age tells the two apart: a folder whose last change is older than any start can take
// was abandoned; a younger one may belong to a program that is about to claim it, and stays.
bool recentlyChanged(const struct stat& st) {
    const auto changed = std::chrono::system_clock::from_time_t(st.st_mtime);
    return std::chrono::system_clock::now() - changed < kUnclaimedScratchAge;
}

bool abandonedBeforeItsClaim(const fs::path& folder, const struct stat& st) {
    if (recentlyChanged(st)) {
        return false;
    }
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename() != std::string(kScratchOwnerFile) + ".new") {
            return false;
        }
    }
    return !ec;
}

// Removes folder when it is an abandoned scratch folder of this user (see removeAbandonedScratchFolders).
void removeIfAbandoned(const fs::path& folder) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        return;
    }
    std::error_code ec;
    const bool claimed = fs::is_regular_file(fs::symlink_status(folder / std::string(kScratchOwnerFile), ec));
    if (!claimed && recentlyChanged(st)) {
        return; // not even looked at under its lock, which its program is about to take
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat opened {};
    // The lock is held while removing, so that two programs starting at once do not both work on the folder.
    if (::fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        if (claimed ? !recordedOwnerRuns(folder) : abandonedBeforeItsClaim(folder, opened)) {
            fs::remove_all(folder, ec);
        }
    }
    ::close(fd);
}

} // namespace

bool claimScratchFolder(std::string_view scratch) {
    const fs::path folder = folderPath(scratch);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // Another program starting at this moment may hold the lock for the instant it takes to look at the folder;
    // the claim waits for that rather than failing.
    const auto giveUp = std::chrono::steady_clock::now() + kClaimWait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= giveUp) {
            ::close(fd);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The descriptor stays open, and the lock held, until the process ends. The owner record is written under
    // another name and renamed, so that nobody reads it half written.
    const long pid = static_cast<long>(::getpid());
    const std::string record = std::to_string(pid) + " " + processStartTime(pid) + "\n";
    const fs::path owner = folder / std::string(kScratchOwnerFile);
    fs::path taking = owner;
    taking += ".new";
    const int out = ::open(taking.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        ::close(fd);
        return false;
    }
    const bool written = ::write(out, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    ::close(out);
    if (!written || ::rename(taking.c_str(), owner.c_str()) != 0) {
        ::unlink(taking.c_str());
        ::close(fd);
        return false;
    }
    return true;
}

void removeAbandonedScratchFolders(std::string_view tempRoot) {
    const fs::path root = folderPath(tempRoot);
    std::error_code ec;
    for (fs::directory_iterator it(root / "kvts", ec), end; !ec && it != end; it.increment(ec)) {
        removeIfAbandoned(it->path());
    }
    ec.clear();
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() == 11 && name.rfind("kvts-", 0) == 0) {
            removeIfAbandoned(it->path());
        }
    }
}

} // namespace kv::core
