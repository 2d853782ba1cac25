#pragma once
// Files that appear whole or not at all. The data goes to a temporary name in the target's own folder, is
// synced to disk and only then renamed to the final name; a write that fails, or a process that is stopped on
// the way, leaves the final name as it was. While a temporary file is written its writer holds a lock on it,
// so that a later run can tell the leftovers of a killed process from the files of a build still running.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace kv::core {

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile(); // removes the temporary file when it was not committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file in folder; its name starts with "." and holds stem, so that it is hidden and
    // tells which file it will become. False (see error()) when it cannot be created.
    bool open(const std::filesystem::path& folder, std::string_view stem);

    // The group the file gets when it is committed (before its mode is set); a group the process may not
    // give is left as the system made it.
    void setGroup(gid_t group) { group_ = group; }

    // Appends data; false once any write has failed (a full disk, a size limit).
    bool write(std::string_view data);

    // Syncs and closes the file, gives it the mode and renames it to target, replacing a file of that name.
    bool commit(const std::filesystem::path& target, mode_t mode = 0644);

    // As commit, to the numbered output name base + "_" + n + ext with n the smallest of 1..99 whose file does
    // not exist; the name is taken without replacing a file that appears meanwhile (the next number is tried
    // then). When all 99 exist the 99th is replaced. With plainFirst, base + ext itself is taken when free.
    // The path taken, or nothing (see error()).
    std::optional<std::filesystem::path> commitNumbered(const std::filesystem::path& base, std::string_view ext,
                                                        mode_t mode = 0644, bool plainFirst = false);

    // Removes the temporary file.
    void discard();

    const std::filesystem::path& tempPath() const { return temp_; }
    std::uint64_t size() const { return written_; }
    // The reason of the last failure, in the system's words (UTF-8).
    const std::string& error() const { return error_; }

private:
    bool finish(mode_t mode);
    bool fail(std::string_view what, int err);

    int fd_ = -1;
    std::filesystem::path temp_;
    std::uint64_t written_ = 0;
    bool failed_ = false;
    std::optional<gid_t> group_;
    std::string error_;
};

// Writes data to path through an AtomicFile. False when it could not be written; the file is then unchanged.
bool writeFileAtomic(const std::filesystem::path& path, std::string_view data, mode_t mode = 0644);

// Removes temporary files in folder that were left by a process that ended before committing them (nobody
// holds their lock and they were last written a while ago).
void removeStaleTempFiles(const std::filesystem::path& folder);

// For a folder whose writers all write under one lock of the folder, called by the holder of that lock:
// removes every temporary file whose own lock nobody holds, however new (a file system that keeps no such
// locks cannot tell, and then every temporary file goes).
void removeUnlockedTempFiles(const std::filesystem::path& folder);

} // namespace kv::core
