/*
 * Writes files so that readers see either the old content or the complete new one.
 * AtomicFile::open makes a hidden temporary file next to the target and holds an exclusive flock
 * on it. write appends to that file; commit or commitNumbered then set its mode, fsync it, rename
 * it into place and fsync the folder. Any failure, or destruction without a commit, discards the
 * temporary file. The two cleanup functions recognise such files by their name mark and remove
 * those whose lock no live writer holds.
 */
#include "core/atomicfile.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kv::core {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTempMark = ".kvpart-";

// A temporary file untouched for this long, whose lock nobody holds, belongs to a process that has ended.
constexpr auto kStaleAge = std::chrono::seconds(30);

void syncFolder(const fs::path& folder) {
    // An empty folder, which parent_path of a bare file name gives, means the current directory;
    // syncing it makes the rename itself durable.
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Renames from to to unless to exists. 1 renamed, 0 the name is taken, -1 failed (errno says why).
int renameNoReplace(const fs::path& from, const fs::path& to) {
    // The exclusive kernel rename is tried first; EINVAL, ENOSYS or ENOTSUP mean it is not
    // offered, and any other error is final.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 1;
    }
    if (errno == EEXIST) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return -1;
    }
    // A file system without the exclusive rename: a hard link is made exclusively as well.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 1;
    }
    if (errno == EEXIST) {
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) {
        return -1;
    }
    // Neither is offered (some removable-media file systems): check, then rename.
    std::error_code ec;
    if (fs::exists(to, ec)) {
        return 0;
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? 1 : -1;
}

} // namespace

AtomicFile::~AtomicFile() {
    discard();
}

bool AtomicFile::fail(std::string_view what, int err) {
    failed_ = true;
    // The message joins what failed with the system text, e.g. "/tmp/x: No space left on device".
    error_ = std::string(what) + ": " + std::strerror(err);
    return false;
}

bool AtomicFile::open(const fs::path& folder, std::string_view stem) {
    // Any earlier temporary file of this object is discarded and its error state reset, so one
    // object can be reused.
    discard();
    failed_ = false;
    written_ = 0;
    error_.clear();
    std::string name = ".";
    // For stem "testlog.txt" the pattern is ".testlog.txt.kvpart-XXXXXX"; mkostemp replaces the
    // six X and creates the file exclusively.
    name.append(stem).append(kTempMark).append("XXXXXX");
    std::string pattern = (folder / name).string();
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) {
        return fail(pattern, errno);
    }
    temp_ = pattern;
    ::flock(fd_, LOCK_EX); // held until the file is renamed or removed
    return true;
}

bool AtomicFile::write(std::string_view data) {
    if (fd_ < 0 || failed_) {
        return false;
    }
    // ::write may write fewer bytes than asked, so the loop continues with the rest; an
    // interrupted call is retried.
    while (!data.empty()) {
        const ssize_t n = ::write(fd_, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(temp_.string(), errno);
        }
        written_ += static_cast<std::uint64_t>(n);
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool AtomicFile::finish(mode_t mode) {
    if (fd_ < 0 || failed_) {
        return false;
    }
    // A uid of -1 leaves the owner unchanged; a failed group change is ignored.
    if (group_) {
        [[maybe_unused]] const int ignored = ::fchown(fd_, static_cast<uid_t>(-1), *group_);
    }
    if (::fchmod(fd_, mode) != 0) {
        return fail(temp_.string(), errno);
    }
    // The data reaches the disk before the rename makes it visible under the target name.
    if (::fsync(fd_) != 0) {
        return fail(temp_.string(), errno);
    }
    return true;
}

bool AtomicFile::commit(const fs::path& target, mode_t mode) {
    if (!finish(mode)) {
        discard();
        return false;
    }
    // ::rename replaces an existing target in one step.
    if (::rename(temp_.c_str(), target.c_str()) != 0) {
        fail(target.string(), errno);
        discard();
        return false;
    }
    // Clearing temp_ first keeps discard and the destructor from unlinking the renamed name.
    temp_.clear();
    ::close(fd_);
    fd_ = -1;
    syncFolder(target.parent_path());
    return true;
}

std::optional<fs::path> AtomicFile::commitNumbered(const fs::path& base, std::string_view ext, mode_t mode,
                                                   bool plainFirst) {
    if (!finish(mode)) {
        discard();
        return std::nullopt;
    }
    fs::path name;
    bool taken = false;
    // With base "report", ext ".txt" and plainFirst, the names tried are "report.txt", then
    // "report_1.txt" up to "report_99.txt"; the first free one is taken, and name keeps the last
    // one tried.
    for (int n = plainFirst ? 0 : 1; n <= 99 && !taken; ++n) {
        std::string suffix;
        if (n > 0) {
            suffix.append("_").append(std::to_string(n));
        }
        suffix.append(ext);
        name = base;
        name += suffix;
        const int r = renameNoReplace(temp_, name);
        if (r < 0) {
            fail(name.string(), errno);
            discard();
            return std::nullopt;
        }
        taken = r == 1;
    }
    if (!taken && ::rename(temp_.c_str(), name.c_str()) != 0) { // all 99 exist: the 99th is replaced
        fail(name.string(), errno);
        discard();
        return std::nullopt;
    }
    temp_.clear();
    ::close(fd_);
    fd_ = -1;
    syncFolder(name.parent_path());
    return name;
}

void AtomicFile::discard() {
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool writeFileAtomic(const fs::path& path, std::string_view data, mode_t mode) {
    AtomicFile file;
    // The temporary file is made in the target's own folder, so the rename stays on one file
    // system.
    return file.open(path.parent_path(), path.filename().string()) && file.write(data) && file.commit(path, mode);
}

void removeStaleTempFiles(const fs::path& folder) {
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] != '.' || name.find(kTempMark) == std::string::npos) {
            continue;
        }
        std::error_code tec;
        const auto written = fs::last_write_time(it->path(), tec);
        // Files younger than kStaleAge, or whose time cannot be read, are left alone.
        if (tec || now - written < kStaleAge) {
            continue;
        }
        // O_NOFOLLOW makes open fail on a symbolic link, so such an entry is skipped.
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            continue;
        }
        // The lock is obtained only when no writer still holds it; the file is unlinked while
        // locked and closed afterwards.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(it->path().c_str());
        }
        ::close(fd);
    }
}

void removeUnlockedTempFiles(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] != '.' || name.find(kTempMark) == std::string::npos) {
            continue;
        }
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            continue;
        }
        // There is no age check here: a file is kept only when another holder's lock makes flock
        // return EWOULDBLOCK, and any other flock failure removes it as well.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) {
            ::unlink(it->path().c_str());
        }
        ::close(fd);
    }
}

} // namespace kv::core
