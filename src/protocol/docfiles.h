#pragma once
// Files of the protocol folder: the folder's exclusive lock, writing a file through a temporary file renamed
// over it, and the names of the protocol files. Several test programs, on one machine or on several machines
// sharing the folder over NFS or SMB, may finish a run at the same moment; every change of a file in the folder
// is made while holding the folder's lock.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace kv::protocol {

// The exclusive lock of a folder: a POSIX record lock on the lock file ".kvarton.lock" in it, which network
// file systems pass to the server. The lock belongs to the open file, so it ends with the process however the
// process ends, and a lock left by a dead process cannot block anyone. On a file system that does not do
// locks at all the holder goes on without one.
class FolderLock {
public:
    // Waits up to wait for the lock; held() tells whether it was taken, reason() why not (UTF-8).
    FolderLock(const std::filesystem::path& folder, std::chrono::milliseconds wait);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return held_; }
    const std::string& reason() const { return reason_; }

private:
    int fd_ = -1;
    bool held_ = false;
    std::string reason_;
};

inline constexpr std::string_view kLockFileName = ".kvarton.lock";
inline constexpr std::chrono::milliseconds kLockWait{30000};

// Writes data to path through a temporary file in the same folder that is synced and then renamed over path,
// so that path holds either its old or its new content, never a part. With readOnly the file gets no write
// permission. Returns empty text on success, else the reason (the system's error text, UTF-8).
std::string writeReplacing(const std::filesystem::path& path, std::string_view data, bool readOnly = false);

// The whole content of a file; false with the reason when it cannot be read.
bool readWhole(const std::filesystem::path& path, std::string& data, std::string& reason);

// A file name made from a candidate's full name (Windows-1251): the name in the file system's UTF-8, with
// folder separators, control characters and the characters that Windows refuses in names ( : * ? " < > | )
// turned into "_", leading dots into "_" (so ".." names no folder), trailing blanks and dots dropped, and cut
// to at most maxBytes bytes at a character boundary. Never empty.
std::string safeFileName(std::string_view fullName, std::size_t maxBytes = 200);

// folder / (base + "_" + n + ext) for the smallest n from 1 on whose file does not exist.
std::filesystem::path nextNumberedName(const std::filesystem::path& folder, std::string_view base,
                                       std::string_view ext);

// The text of an errno value.
std::string systemReason(int error);

} // namespace kv::protocol
