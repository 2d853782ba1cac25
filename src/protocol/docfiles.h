#pragma once
// Files of the protocol folder: the folder's exclusive lock, writing a file through a temporary file renamed
// over it, and the names of the protocol files. Several test programs, on one machine or on several machines
// sharing the folder over NFS or SMB, may finish a run at the same moment; every change of a file in the folder
// is made while holding the folder's lock.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace kv::protocol {

inline constexpr std::string_view kLockFileName = ".kvarton.lock";
inline constexpr std::string_view kExclusiveLockName = ".kvarton.lck";
// The guard under which the lock file is made, taken over and removed; held for a few system calls.
inline constexpr std::string_view kLockGuardName = ".kvarton.lck.guard";
// A guard seen unchanged this long was left by a program killed while holding it.
inline constexpr std::chrono::milliseconds kStaleGuardAge{1000};
inline constexpr std::chrono::milliseconds kLockWait{30000};
// A lock file unchanged for this long belongs to a holder that hangs or has gone: a writer holds the lock for
// a fraction of a second.
inline constexpr std::chrono::milliseconds kStaleLockAge{20000};

// How the protocol folder and its files are made, from the folder that holds the test (the folder shared by a
// classroom): its group, and its permissions for the group and for others, nothing wider. The folder gets
// them with the owner's full access and the set-group-ID bit when the test's folder has it; files get read
// and write as far as the test's folder gives them, and the owner's read and write.
struct FolderAccess {
    std::optional<gid_t> group; // not set when the test's folder cannot be read
    mode_t folderMode = 0755;
    mode_t fileMode = 0644;
};
FolderAccess folderAccess(const std::filesystem::path& testFolder);

// Makes the protocol folder when it is missing, with the access of the folder that holds it. Empty text on
// success (the folder was there, or was made), else the reason (UTF-8).
std::string makeProtocolFolder(const std::filesystem::path& folder);

// The exclusive lock of a folder. Where the file system keeps record locks it is a POSIX record lock on the
// lock file ".kvarton.lock" in the folder, which network file systems pass to the server: the lock belongs to
// the open file, so it ends with the process however the process ends. Where they are not kept, the lock is
// the file ".kvarton.lck", made exclusively, that names its holder's host and process; it is taken over only
// when its holder is provably gone (a process of this host that no longer runs) or it is older than a limit,
// and the holder removes it when done. The holder of the lock removes the temporary files that a writer
// killed on its way left in the folder.
class FolderLock {
public:
    // Waits up to wait for the lock, calling whileWaiting (when set) between tries, every few milliseconds, so
    // that a window can repaint; held() tells whether it was taken, reason() why not (UTF-8). A lock file
    // seen unchanged for staleAge counts as old.
    FolderLock(const std::filesystem::path& folder, std::chrono::milliseconds wait,
               std::function<void()> whileWaiting = {}, std::chrono::milliseconds staleAge = kStaleLockAge);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return held_; }
    const std::string& reason() const { return reason_; }
    // The lock is the lock file ".kvarton.lck" rather than a record lock.
    bool byLockFile() const { return !lockFile_.empty(); }

private:
    enum class Try { Taken, Busy, Unsupported, Failed };
    Try tryRecordLock(const std::filesystem::path& folder);
    Try tryLockFile(const std::filesystem::path& folder);
    Try lockFileUnderGuard(const std::filesystem::path& folder, const std::filesystem::path& file);
    bool takeGuard(const std::filesystem::path& folder);
    static void releaseGuard(const std::filesystem::path& folder);

    int fd_ = -1;
    std::filesystem::path lockFile_; // the lock file held
    std::string token_;              // what this holder wrote into it
    bool held_ = false;
    std::string reason_;
    // The lock file as last seen held by another, and since when, to tell an old one.
    std::optional<std::string> seenHolder_;
    std::chrono::steady_clock::time_point seenSince_{};
    std::chrono::milliseconds staleAge_{};
    // The guard as last seen held by another, and since when.
    std::optional<std::string> seenGuard_;
    std::chrono::steady_clock::time_point guardSince_{};
};

// Record locks are not used when the environment variable KV_LOCK_FILE is set (to anything but empty or
// "0"): the lock file is used as on a file system without them. For tests and for shares whose locks are
// known to be unreliable.
bool recordLocksOff();

// Writes data to path, a file of the protocol folder, through a temporary file in the same folder that is
// synced and then renamed over path, so that path holds either its old or its new content, never a part. The
// file gets the access of the folder that holds the protocol folder (folderAccess); with readOnly no write
// permission. A file already there that is read-only (the teacher protected it) is not replaced. Returns empty
// text on success, else the reason (UTF-8).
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
