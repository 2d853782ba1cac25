#include "protocol/docfiles.h"

#include "core/atomicfile.h"
#include "core/cp1251.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

} // namespace

FolderLock::FolderLock(const fs::path& folder, std::chrono::milliseconds wait) {
    const fs::path file = folder / kLockFileName;
    // A new lock file may be locked by every user who shares the folder.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
        ::fchmod(fd_, 0666);
    } else if (errno == EEXIST) {
        fd_ = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    }
    if (fd_ < 0) {
        reason_ = systemReason(errno);
        return;
    }
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const int error = tryLock(fd_);
        if (error == 0 || locksUnsupported(error)) {
            held_ = true;
            return;
        }
        if ((error != EAGAIN && error != EACCES && error != EINTR) || std::chrono::steady_clock::now() >= until) {
            reason_ = error == EAGAIN || error == EACCES ? "папка занята другой программой" : systemReason(error);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) {
        ::close(fd_); // closing the file ends its lock
    }
}

std::string writeReplacing(const fs::path& path, std::string_view data, bool readOnly) {
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    core::AtomicFile out;
    if (out.open(folder, path.filename().string()) && out.write(data) && out.commit(path, readOnly ? 0444 : 0644)) {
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
