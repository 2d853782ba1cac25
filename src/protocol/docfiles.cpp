#include "protocol/docfiles.h"

#include "core/atomicfile.h"
#include "core/cp1251.h"
#include "core/processstat.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kv::protocol {

namespace fs = std::filesystem;

std::string systemReason(int error) {
    return std::strerror(error);
}

namespace {

// A record lock over the whole file. Open-file-description locks where the system has them: unlike
// per-process locks they also exclude another open of the same file within this process.
int tryLock(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
#ifdef F_OFD_SETLK
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) {
        return 0;
    }
    if (errno != EINVAL) {
        return errno;
    }
    fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
#endif
    return ::fcntl(fd, F_SETLK, &fl) == 0 ? 0 : errno;
}

// Error numbers of a file system that keeps no locks.
bool locksUnsupported(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

std::string hostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return "?";
    }
    return name;
}

// What a lock file says of its holder: "host=", "pid=", "start=" (the process's start, which with the pid
// names one process for good) and "token=" lines.
struct Holder {
    std::string host;
    long pid = 0;
    std::string start;
};

Holder holderOf(const std::string& text) {
    Holder h;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto eol = text.find('\n', pos);
        if (eol == std::string::npos) {
            eol = text.size();
        }
        const std::string line = text.substr(pos, eol - pos);
        pos = eol + 1;
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "host") {
            h.host = value;
        } else if (key == "pid") {
            h.pid = std::strtol(value.c_str(), nullptr, 10);
        } else if (key == "start") {
            h.start = value;
        }
    }
    return h;
}

// The holder named is provably gone: a process of this host that no longer runs (or a new process that
// has its number).
bool holderGone(const Holder& h) {
    if (h.host.empty() || h.pid <= 0 || h.host != hostName()) {
        return false;
    }
    if (::kill(static_cast<pid_t>(h.pid), 0) != 0 && errno == ESRCH) {
        return true;
    }
    // The process list may hide another user's processes: a process that cannot be seen is not gone.
    const auto stat = core::processStat(h.pid);
    if (!stat) {
        return false;
    }
    return stat->state == 'Z' || stat->state == 'X' || (!h.start.empty() && stat->startTime != h.start);
}

// A new, unguessable text for the lock file, so that a holder recognises its own file.
std::string newToken() {
    std::random_device device;
    char text[32];
    std::snprintf(text, sizeof text, "%08x%08x", device(), device());
    return text;
}

bool readSmall(const fs::path& path, std::string& text) {
    std::string reason;
    return readWhole(path, text, reason);
}

// Gives a file that this process made the access of the folder that holds the protocol folder.
void applyFileAccess(int fd, const FolderAccess& access) {
    if (access.group) {
        [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), *access.group);
    }
    ::fchmod(fd, access.fileMode);
}

} // namespace

bool recordLocksOff() {
    const char* value = std::getenv("KV_LOCK_FILE");
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

FolderAccess folderAccess(const fs::path& testFolder) {
    FolderAccess a;
    struct stat st {};
    if (::stat(testFolder.empty() ? "." : testFolder.c_str(), &st) != 0) {
        return a;
    }
    const mode_t shared = st.st_mode & (S_IRWXG | S_IRWXO);
    a.group = st.st_gid;
    a.folderMode = S_IRWXU | shared | (st.st_mode & S_ISGID);
    a.fileMode = S_IRUSR | S_IWUSR | (shared & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH));
    return a;
}

std::string makeProtocolFolder(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0) {
        const int error = errno;
        std::error_code ec;
        if (error == EEXIST && fs::is_directory(folder, ec)) {
            return {};
        }
        return systemReason(error);
    }
    // Made with no access for others until it has the group it is to have.
    const FolderAccess access = folderAccess(folder.parent_path());
    if (access.group) {
        [[maybe_unused]] const int ignored = ::chown(folder.c_str(), static_cast<uid_t>(-1), *access.group);
    }
    if (::chmod(folder.c_str(), access.folderMode) != 0) {
        return systemReason(errno);
    }
    return {};
}

FolderLock::FolderLock(const fs::path& folder, std::chrono::milliseconds wait, std::function<void()> whileWaiting,
                       std::chrono::milliseconds staleAge)
    : staleAge_(staleAge) {
    const auto until = std::chrono::steady_clock::now() + wait;
    bool records = !recordLocksOff();
    for (;;) {
        const Try t = records ? tryRecordLock(folder) : tryLockFile(folder);
        if (t == Try::Taken) {
            held_ = true;
            reason_.clear();
            core::removeUnlockedTempFiles(folder);
            return;
        }
        if (t == Try::Unsupported) {
            records = false; // this file system keeps no record locks: the lock file stands in
            continue;
        }
        if (t == Try::Failed) {
            return;
        }
        if (std::chrono::steady_clock::now() >= until) {
            reason_ = "папка занята другой программой";
            return;
        }
        if (whileWaiting) {
            whileWaiting();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

FolderLock::Try FolderLock::tryRecordLock(const fs::path& folder) {
    if (fd_ < 0) {
        const fs::path file = folder / kLockFileName;
        const FolderAccess access = folderAccess(folder.parent_path());
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, access.fileMode);
        if (fd_ >= 0) {
            // Everyone who may write in the folder must be able to open the lock file for writing.
            applyFileAccess(fd_, access);
        } else if (errno == EEXIST) {
            fd_ = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        }
        if (fd_ < 0) {
            reason_ = systemReason(errno);
            return Try::Failed;
        }
    }
    const int error = tryLock(fd_);
    if (error == 0) {
        return Try::Taken;
    }
    if (locksUnsupported(error)) {
        ::close(fd_);
        fd_ = -1;
        return Try::Unsupported;
    }
    if (error == EAGAIN || error == EACCES || error == EINTR) {
        return Try::Busy;
    }
    reason_ = systemReason(error);
    return Try::Failed;
}

namespace {

// What a lock file or a guard says of the process that made it.
std::string selfDescription() {
    const auto self = core::processStat(static_cast<long>(::getpid()));
    return "host=" + hostName() + "\npid=" + std::to_string(::getpid()) +
           "\nstart=" + (self ? self->startTime : std::string()) + "\n";
}

// Makes path exclusively with text in it; false with errno set when it exists or cannot be made.
bool makeExclusive(const fs::path& path, const std::string& text, const FolderAccess* access) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    if (access) {
        applyFileAccess(fd, *access);
    }
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int error = errno;
    ::close(fd);
    if (!written) {
        ::unlink(path.c_str());
        errno = error == 0 ? EIO : error;
        return false;
    }
    return true;
}

} // namespace

bool FolderLock::takeGuard(const fs::path& folder) {
    // Every change of the lock file (making it, taking it over, removing it) is made under this guard, a second
    // file made exclusively and removed a few system calls later. Without it a program that found a lock file
    // old could remove the one a live holder made meanwhile, and two programs would write at once.
    const fs::path guard = folder / kLockGuardName;
    // Each guard is told from the next by a token of its own, so that a program taking the guard again and again
    // never looks like one guard left standing.
    if (makeExclusive(guard, selfDescription() + "guard=" + newToken() + "\n", nullptr)) {
        return true;
    }
    if (errno != EEXIST) {
        return false;
    }
    // A guard is held for microseconds: one whose maker is gone, or that stays unchanged for a second, was
    // left by a program killed while holding it.
    std::string text;
    if (!readSmall(guard, text)) {
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!seenGuard_ || text != *seenGuard_) {
        seenGuard_ = text;
        guardSince_ = now;
    }
    if (holderGone(holderOf(text)) || now - guardSince_ >= kStaleGuardAge) {
        ::unlink(guard.c_str());
        seenGuard_.reset();
    }
    return false;
}

void FolderLock::releaseGuard(const fs::path& folder) {
    ::unlink((folder / kLockGuardName).c_str());
}

FolderLock::Try FolderLock::tryLockFile(const fs::path& folder) {
    const fs::path file = folder / kExclusiveLockName;
    if (token_.empty()) {
        token_ = newToken();
    }
    if (!takeGuard(folder)) {
        return Try::Busy;
    }
    const Try result = lockFileUnderGuard(folder, file);
    releaseGuard(folder);
    return result;
}

FolderLock::Try FolderLock::lockFileUnderGuard(const fs::path& folder, const fs::path& file) {
    const FolderAccess access = folderAccess(folder.parent_path());
    const std::string text = selfDescription() + "token=" + token_ + "\n";
    if (makeExclusive(file, text, &access)) {
        lockFile_ = file;
        return Try::Taken;
    }
    if (errno != EEXIST) {
        reason_ = systemReason(errno);
        return Try::Failed;
    }
    // Held by another: taken over only when that holder is provably gone or the file is old.
    std::string held;
    if (!readSmall(file, held)) {
        return Try::Busy; // gone meanwhile: the next try tells
    }
    const auto now = std::chrono::steady_clock::now();
    if (!seenHolder_ || held != *seenHolder_) {
        seenHolder_ = held;
        seenSince_ = now;
    }
    // A file left half written has no holder: only its age tells.
    if (!holderGone(holderOf(held)) && now - seenSince_ < staleAge_) {
        return Try::Busy;
    }
    ::unlink(file.c_str());
    seenHolder_.reset();
    if (makeExclusive(file, text, &access)) {
        lockFile_ = file;
        return Try::Taken;
    }
    return Try::Busy;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) {
        ::close(fd_); // closing the file ends its record lock
    }
    if (!lockFile_.empty()) {
        // Removed only while it is still this holder's (one taken over belongs to another now), under the guard.
        const fs::path folder = lockFile_.parent_path();
        bool guarded = false;
        for (int tries = 0; tries < 400 && !(guarded = takeGuard(folder)); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::string text;
        if (readSmall(lockFile_, text) && text.find("token=" + token_ + "\n") != std::string::npos) {
            ::unlink(lockFile_.c_str());
        }
        if (guarded) {
            releaseGuard(folder);
        }
    }
}

std::string writeReplacing(const fs::path& path, std::string_view data, bool readOnly) {
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)) {
        return "файл только для чтения";
    }
    const FolderAccess access = folderAccess(folder.parent_path());
    core::AtomicFile out;
    if (!out.open(folder, path.filename().string())) {
        return out.error();
    }
    if (access.group) {
        out.setGroup(*access.group);
    }
    const mode_t mode =
        readOnly ? (access.fileMode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : access.fileMode;
    if (out.write(data) && out.commit(path, mode)) {
        return {};
    }
    return out.error();
}

bool readWhole(const fs::path& path, std::string& data, std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = systemReason(errno);
        return false;
    }
    data.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            reason = systemReason(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) {
            break;
        }
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

std::string safeFileName(std::string_view fullName, std::size_t maxBytes) {
    std::string name(fullName);
    for (char& c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || b == 0x98 || std::strchr("/\\:*?\"<>|", c) != nullptr) {
            c = '_';
        }
    }
    for (char& c : name) {
        if (c != '.') {
            break;
        }
        c = '_';
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) {
        name.pop_back();
    }
    std::string utf8 = core::toUtf8(name);
    if (utf8.size() > maxBytes) {
        std::size_t cut = maxBytes;
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) {
            --cut; // never inside a character
        }
        utf8.resize(cut);
        while (!utf8.empty() && (utf8.back() == ' ' || utf8.back() == '.')) {
            utf8.pop_back();
        }
    }
    return utf8.empty() ? std::string("_") : utf8;
}

fs::path nextNumberedName(const fs::path& folder, std::string_view base, std::string_view ext) {
    for (unsigned long n = 1;; ++n) {
        fs::path candidate = folder / (std::string(base) + "_" + std::to_string(n) + std::string(ext));
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(candidate, ec))) {
            return candidate;
        }
    }
}

} // namespace kv::protocol
