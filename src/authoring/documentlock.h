#pragma once
// LibreOffice's lock file beside a document it has open: ".~lock.<name>#". When LibreOffice ends abnormally the
// file stays, and the document would count as open for ever. The lock names who holds it, so a lock of this user
// on this computer, with no LibreOffice of this user running, can be told apart as stale.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::authoring {

// The content of a lock file: one line "office user name,system user,host,date,profile URL;" (UTF-8), in which
// ",", ";" and "\" inside a field are written with a "\" before them.
struct OfficeLock {
    std::string officeUser; // the name set in LibreOffice's options, often empty
    std::string user;       // the system user who opened the document
    std::string host;
    std::string date;
    std::string profileUrl;
};

// The fields of a lock file's content; nothing when it does not have at least user and host.
std::optional<OfficeLock> parseOfficeLock(std::string_view content);

// The lock file LibreOffice keeps beside the document (a path, core/fileio.h).
std::string officeLockPath(std::string_view docFile);

// The facts about this machine that decide whether a lock is stale; tests put their own in place.
struct LockHost {
    std::vector<std::string> hostNames;  // the names this computer goes by (as LibreOffice writes them)
    std::string user;                    // the user running this program
    std::function<bool()> officeRunning; // a LibreOffice of this user runs (other than this program's own)
};

// This computer, this user, and the process table.
LockHost thisHost();

enum class LockState {
    None,  // no lock file
    Stale, // left by a LibreOffice of this user here that no longer runs: the document can be used
    Held,  // another user, another computer, an unreadable lock, or a LibreOffice of this user runs
};

struct DocumentLock {
    LockState state = LockState::None;
    std::string lockFile;            // path of the lock file (when there is one)
    std::optional<OfficeLock> owner; // its content, when it could be read
    bool mine = false;               // it names this user on this computer
};

// The lock file of the document judged for this machine (thisHost() is asked only when there is a lock file).
DocumentLock checkDocumentLock(std::string_view docFile);
DocumentLock checkDocumentLock(std::string_view docFile, const LockHost& host);

// Process ids of the LibreOffice processes (soffice, soffice.bin, oosplash) of this user that this program did
// not start: processes in a process group recorded as this program's child group, or descended from this
// process, are left out.
std::vector<int> foreignOfficeProcesses();

// The message for a document held by a lock (Windows-1251): the lock file named, who holds it, what to do.
std::string heldLockMessage(const DocumentLock& lock);

// The one line that says a stale lock was passed over (Windows-1251).
std::string staleLockNote(const DocumentLock& lock);

} // namespace kv::authoring
