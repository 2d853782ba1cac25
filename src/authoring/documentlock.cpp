/*
 * Judges LibreOffice's lock file beside a document. checkDocumentLock reads the start of the lock,
 * parses it with parseOfficeLock, and marks it Stale only when it names this user and one of this
 * computer's names and the host's officeRunning check finds no LibreOffice; any other existing
 * lock is Held. thisHost supplies the real names, the user, and an officeRunning check built on
 * foreignOfficeProcesses. That function scans /proc and leaves out the processes this program
 * started, judged by the child groups in the global state and by walking parent ids.
 */
#include "authoring/documentlock.h"

#include "core/cp1251.h"
#include "core/fileio.h"
#include "core/processstat.h"
#include "core/state.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netdb.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <system_error>
#include <unistd.h>

namespace kv::authoring {

namespace fs = std::filesystem;

namespace {

// A lock file is one short line; more than this is no lock file of LibreOffice's.
constexpr std::size_t kLockFileLimit = 4096;

// Names are compared byte by byte through std::tolower once the sizes match, so "PC1" and "pc1"
// count as the same computer.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A field of the lock as a Windows-1251 text that cannot drive a terminal or break a message's lines.
std::string shown(std::string_view utf8) {
    // The text is converted first, then every byte below 32 and the byte 127 become '?'; a newline
    // in a host field, for example, cannot split the message.
    std::string text = core::fromUtf8(utf8);
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 32 || c == 127) {
            c = '?';
        }
    }
    return text;
}

bool recordedGroup(long group) {
    if (group <= 0) {
        return false;
    }
    for (const auto& slot : core::state().childGroups) {
        if (slot.load() == group) {
            return true;
        }
    }
    return false;
}

// True when the process was started by this program: in one of its recorded child groups, or below it.
bool startedHere(long pid, const core::ProcessStat& stat) {
    if (recordedGroup(stat.group) || recordedGroup(stat.session)) {
        return true;
    }
    const long self = ::getpid();
    long parent = stat.parent;
    // Climbs parent ids for at most 64 steps and stops at init (1) or when a process can no longer
    // be read. For example, soffice.bin under oosplash under this program is found on the second
    // step.
    for (int depth = 0; depth < 64 && parent > 1; ++depth) {
        if (parent == self) {
            return true;
        }
        const auto up = core::processStat(parent);
        if (!up) {
            break;
        }
        parent = up->parent;
    }
    return pid == self;
}

bool isOfficeCommand(const std::string& comm) {
    return comm == "soffice" || comm == "soffice.bin" || comm == "oosplash";
}

} // namespace

std::optional<OfficeLock> parseOfficeLock(std::string_view content) {
    // Parsing starts with one empty field, so content with no comma is a single field and fails
    // the check below.
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        // A backslash takes the next byte literally; a backslash that is the very last byte is
        // kept as an ordinary byte.
        if (c == '\\' && i + 1 < content.size()) {
            fields.back() += content[++i];
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c == ';') {
            break;
        } else if (c != '\r' && c != '\n') {
            fields.back() += c;
        }
    }
    // User and host must both be present; an empty LibreOffice name is allowed, as in
    // ",alice,pc1,...".
    if (fields.size() < 3 || fields[1].empty() || fields[2].empty()) {
        return std::nullopt;
    }
    fields.resize(std::max<std::size_t>(fields.size(), 5));
    return OfficeLock{fields[0], fields[1], fields[2], fields[3], fields[4]};
}

std::string officeLockPath(std::string_view docFile) {
    return core::folderOf(docFile) + ".~lock." + core::fileNameOf(docFile) + "#";
}

LockHost thisHost() {
    LockHost host;
    struct utsname uts {};
    if (::uname(&uts) == 0 && uts.nodename[0] != '\0') {
        host.hostNames.emplace_back(uts.nodename);
        // LibreOffice may write the full name it finds for the computer.
        addrinfo hints{};
        hints.ai_flags = AI_CANONNAME;
        addrinfo* found = nullptr;
        // The canonical name is added when the lookup gives one. The list is freed only after a
        // successful call, the only case in which a list was returned.
        if (::getaddrinfo(uts.nodename, nullptr, &hints, &found) == 0) {
            if (found != nullptr && found->ai_canonname != nullptr) {
                host.hostNames.emplace_back(found->ai_canonname);
            }
            ::freeaddrinfo(found);
        }
    }
    // If neither passwd nor USER gives a name, user stays empty and checkDocumentLock leaves every
    // lock Held.
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_name != nullptr) {
        host.user = pw->pw_name;
    } else if (const char* name = std::getenv("USER")) {
        host.user = name;
    }
    // The process scan is deferred: it runs only when a lock already names this user and computer.
    host.officeRunning = [] { return !foreignOfficeProcesses().empty(); };
    return host;
}

DocumentLock checkDocumentLock(std::string_view docFile) {
    std::error_code ec;
    // symlink_status makes even a dangling link count as a lock file, and thisHost, with its name
    // lookup, is built only when a lock file exists.
    if (!fs::exists(fs::symlink_status(core::fsPath(officeLockPath(docFile)), ec))) {
        return DocumentLock{LockState::None, officeLockPath(docFile), std::nullopt, false};
    }
    return checkDocumentLock(docFile, thisHost());
}

DocumentLock checkDocumentLock(std::string_view docFile, const LockHost& host) {
    DocumentLock lock;
    lock.lockFile = officeLockPath(docFile);
    std::error_code ec;
    const fs::path file = core::fsPath(lock.lockFile);
    if (!fs::exists(fs::symlink_status(file, ec))) {
        return lock;
    }
    lock.state = LockState::Held;
    // At most kLockFileLimit bytes are read, and gcount says how many arrived; a file that cannot
    // be read gives empty content, no owner, and a Held lock.
    std::ifstream in(file, std::ios::binary);
    std::string content(kLockFileLimit, '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    lock.owner = parseOfficeLock(content);
    if (!lock.owner || host.user.empty() || lock.owner->user != host.user) {
        return lock;
    }
    lock.mine = std::any_of(host.hostNames.begin(), host.hostNames.end(),
                            [&](const std::string& name) { return sameName(name, lock.owner->host); });
    // Stale needs all three conditions: this user, one of this computer's names, and an
    // officeRunning check that is present and returns false. A null check keeps the lock Held.
    if (lock.mine && host.officeRunning && !host.officeRunning()) {
        lock.state = LockState::Stale;
    }
    return lock;
}

std::vector<int> foreignOfficeProcesses() {
    std::vector<int> found;
    const uid_t me = ::geteuid();
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        struct stat st {};
        if (::stat(it->path().c_str(), &st) != 0 || st.st_uid != me) {
            continue;
        }
        std::ifstream commFile(it->path() / "comm");
        std::string comm;
        std::getline(commFile, comm);
        if (!isOfficeCommand(comm)) {
            continue;
        }
        const long pid = std::atol(name.c_str());
        const auto stat = core::processStat(pid);
        // A process that vanished, a zombie ('Z'), a dead one ('X'), and any process started here
        // are all left out.
        if (!stat || stat->state == 'Z' || stat->state == 'X' || startedHere(pid, *stat)) {
            continue;
        }
        found.push_back(static_cast<int>(pid));
    }
    return found;
}

std::string heldLockMessage(const DocumentLock& lock) {
    const std::string crlf = "\r\n";
    std::string text = "Файл теста открыт другой программой."_w + crlf;
    // A lock of this user on this computer gets its own advice. Any other lock lists the lock file
    // and, when it was parsed, the owner's fields passed through shown.
    if (lock.mine) {
        return text + "Документ открыт в LibreOffice на этом компьютере (файл блокировки"_w + crlf +
               core::pathText(lock.lockFile) + ")." + crlf + "Закройте документ в LibreOffice и повторите."_w + crlf +
               "Если он там не открыт, закройте все окна LibreOffice: оставшийся файл блокировки тогда будет "
               "пропущен."_w;
    }
    text += "Файл блокировки LibreOffice:"_w + crlf + core::pathText(lock.lockFile) + crlf;
    if (lock.owner) {
        text += "Документ открыт пользователем "_w + shown(lock.owner->user) + " на компьютере "_w +
                shown(lock.owner->host);
        if (!lock.owner->date.empty()) {
            text += " (" + shown(lock.owner->date) + ")";
        }
        text += "." + crlf;
    }
    return text + "Закройте документ в LibreOffice и повторите."_w + crlf +
           "Если LibreOffice там уже не работает, удалите этот файл блокировки (он скрытый) и повторите."_w;
}

std::string staleLockNote(const DocumentLock& lock) {
    return "Устаревший файл блокировки LibreOffice пропущен (LibreOffice не запущен): "_w +
           core::pathText(lock.lockFile);
}

} // namespace kv::authoring
