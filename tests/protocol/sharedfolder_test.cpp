// The protocol folder shared by a classroom: the access its files get from the folder of the test, the
// folder's lock with its lock file where record locks are not kept, thirty programs finishing at once, records
// the teacher made read-only, the leftovers of a killed writer and the wait for a busy folder.

#include "core/atomicfile.h"
#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/processstat.h"
#include "formats/resources.h"
#include "protocol/docfiles.h"
#include "protocol/protocol.h"
#include "protocol/resultstable.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kv::protocol;
using kv::testsupport::slurp;
using kv::testsupport::spit;
using kv::testsupport::TempDir;
using namespace std::chrono_literals;

namespace {

RunResult run(const std::string& fio, const std::string& group) {
    RunResult r;
    r.FIO = fio;
    r.GROUP = group;
    r.NAMETEST = "Физика"_w;
    r.KOLQUETEST = 2;
    r.TIME1 = "09:00:00";
    r.TIME2 = "09:10:00";
    r.date = {2026, 12, 13};
    kv::core::Question q;
    q.Q_NUM = 1;
    q.TYPE_OTVET = 2;
    r.questions = {q, q};
    r.AKOLOTV = {0, 0, 2};
    return r;
}

// The test's folder and its protocol folder "DOCUM", for the program "Physics_1".
struct Classroom {
    TempDir tmp;
    ProtocolSetup setup;
    Classroom() {
        setup.PATHDOC = tmp.path() / "DOCUM";
        setup.FILESTART = tmp.path() / "Physics_1";
        setup.standardTemplate = "SURNAME GROUP RESULT";
        setup.journalTemplate = kv::formats::GETRESTEXT("TLOG", "TEXT");
    }
    fs::path file(const std::string& name) const { return setup.PATHDOC / name; }
};

// Sets an environment variable for its lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        ::setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

private:
    mode_t old_;
};

struct stat statOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

std::size_t occurrences(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (auto p = text.find(what); p != std::string_view::npos; p = text.find(what, p + what.size())) {
        ++n;
    }
    return n;
}

// Names in the folder that are neither records nor the record-lock file: temporary files, lock files.
std::vector<std::string> leftovers(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name[0] == '.' && name != kLockFileName) {
            out.push_back(name);
        }
    }
    return out;
}

// A process of this host that has ended (and been reaped).
long deadPid() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

std::string host() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

} // namespace

// The protocol folder and every file in it take the group of the test's folder and its permissions for the
// group and for others, nothing wider, whatever the user's umask; a set-group-ID bit is kept.
TEST(SharedFolder, RecordsTakeTheAccessOfTheTestFolder) {
    const ScopedUmask umask(022);
    const bool root = ::geteuid() == 0;
    const gid_t group = root ? 4321 : ::getegid();
    struct Case {
        mode_t test, docum, file;
    };
    const Case cases[] = {
        {02770, 02770, 0660}, {0775, 0775, 0664}, {0750, 0750, 0640},
        {0700, 0700, 0600},   {0755, 0755, 0644}, {01777, 0777, 0666}, // a sticky bit would keep others' files
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.test);
        Classroom room;
        ASSERT_EQ(::chown(room.tmp.path().c_str(), static_cast<uid_t>(-1), group), 0);
        ASSERT_EQ(::chmod(room.tmp.path().c_str(), c.test), 0);
        kv::core::CollectingDialogs dialogs;
        kv::core::DialogsScope scope(dialogs);
        RunResult r = run("Иванов"_w, "G");
        for (const char* kind : {"STD", "TST", "CSV"}) {
            ASSERT_TRUE(CREATEEXEDOC(r, "", 2, kind, room.setup).written) << kind;
        }
        r.P_READ = true;
        ASSERT_TRUE(CREATEEXEDOC(r, "", 2, "STD", room.setup).written);

        const struct stat docum = statOf(room.setup.PATHDOC);
        EXPECT_EQ(docum.st_mode & 07777, c.docum);
        EXPECT_EQ(docum.st_gid, group);
        for (const char* name : {"Иванов_1.rtf", "Physics_1.rtf", "Physics_1.csv", ".kvarton.lock"}) {
            const struct stat f = statOf(room.file(name));
            EXPECT_EQ(f.st_mode & 07777, c.file) << name;
            EXPECT_EQ(f.st_gid, group) << name;
        }
        EXPECT_EQ(statOf(room.file("Иванов_2.rtf")).st_mode & 07777, c.file & 0444) << "read-only protocol";
    }
}

// Where record locks are not kept the lock is the file ".kvarton.lck", made exclusively: it names this host
// and process, keeps every other writer out while held and goes with its holder.
TEST(SharedFolder, LockFileExcludesAndGoesWithItsHolder) {
    const ScopedEnv lockFile("KV_LOCK_FILE", "1");
    Classroom room;
    fs::create_directories(room.setup.PATHDOC);
    const fs::path file = room.file(std::string(kExclusiveLockName));
    {
        const FolderLock held(room.setup.PATHDOC, 1s);
        ASSERT_TRUE(held.held()) << held.reason();
        EXPECT_TRUE(held.byLockFile());
        const std::string text = slurp(file);
        EXPECT_NE(text.find("host=" + host() + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("pid=" + std::to_string(::getpid()) + "\n"), std::string::npos) << text;
        const FolderLock other(room.setup.PATHDOC, 50ms);
        EXPECT_FALSE(other.held());
        EXPECT_EQ(other.reason(), "папка занята другой программой");
        EXPECT_TRUE(fs::exists(file)) << "a refused writer leaves the holder's file alone";
    }
    EXPECT_FALSE(fs::exists(file));
    const FolderLock next(room.setup.PATHDOC, 50ms);
    EXPECT_TRUE(next.held());
    EXPECT_FALSE(fs::exists(room.file(std::string(kLockFileName)))) << "no record lock was tried";
}

// A lock file is taken over only when its holder is provably gone (a process of this host that no longer
// runs, or whose number a new process has) or when it has been seen unchanged for the age limit.
TEST(SharedFolder, LockFileTakenOverOnlyFromAGoneOrOldHolder) {
    const ScopedEnv lockFile("KV_LOCK_FILE", "1");
    const auto self = kv::core::processStat(::getpid());
    ASSERT_TRUE(self);
    const std::string me = "host=" + host() + "\npid=" + std::to_string(::getpid());
    struct Case {
        const char* what;
        std::string text;
        std::chrono::milliseconds staleAge;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"dead process of this host", "host=" + host() + "\npid=" + std::to_string(deadPid()) + "\ntoken=x\n", 60s,
         true},
        {"its number reused", me + "\nstart=1\ntoken=x\n", 60s, true},
        {"running process of this host", me + "\nstart=" + self->startTime + "\ntoken=x\n", 60s, false},
        {"process of another host", "host=elsewhere.example\npid=1\ntoken=x\n", 60s, false},
        {"being written", "", 60s, false},
        {"another host, old", "host=elsewhere.example\npid=1\ntoken=x\n", 200ms, true},
        {"being written, old", "", 200ms, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Classroom room;
        fs::create_directories(room.setup.PATHDOC);
        const fs::path file = room.file(std::string(kExclusiveLockName));
        spit(file, c.text);
        const auto start = std::chrono::steady_clock::now();
        std::optional<FolderLock> lock;
        lock.emplace(room.setup.PATHDOC, c.taken ? 5s : 400ms, std::function<void()>{}, c.staleAge);
        EXPECT_EQ(lock->held(), c.taken);
        if (c.taken) {
            EXPECT_GE(std::chrono::steady_clock::now() - start, c.staleAge < 60s ? c.staleAge : 0ms);
            EXPECT_NE(slurp(file).find("pid=" + std::to_string(::getpid())), std::string::npos);
            lock.reset();
            EXPECT_FALSE(fs::exists(file));
        } else {
            EXPECT_EQ(slurp(file), c.text) << "the holder's file stays as it was";
        }
        EXPECT_EQ(leftovers(room.setup.PATHDOC).size(), c.taken ? 0u : 1u);
    }
}

// The guard under which the lock file changes hands, left by a program killed while it held it, is removed: at
// once when its maker is gone, after a second when nothing tells.
TEST(SharedFolder, GuardOfAKilledProgramIsRemoved) {
    const ScopedEnv lockFile("KV_LOCK_FILE", "1");
    for (const std::string& text :
         {"host=" + host() + "\npid=" + std::to_string(deadPid()) + "\nguard=x\n", std::string()}) {
        Classroom room;
        fs::create_directories(room.setup.PATHDOC);
        spit(room.file(std::string(kLockGuardName)), text);
        const FolderLock lock(room.setup.PATHDOC, 5s);
        EXPECT_TRUE(lock.held()) << text;
        EXPECT_FALSE(fs::exists(room.file(std::string(kLockGuardName))));
    }
}

namespace {

// Thirty programs finish a run at the same moment into one protocol folder, each writing its protocol, its
// journal row and its results-table row, as the end of a run does. Every candidate has the same name, so that
// the protocols' numbers are contended for too.
void thirtyAtOnce(Classroom& room) {
    constexpr int kPlayers = 30;
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> players;
    for (int p = 0; p < kPlayers; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(gate[1]);
            char c;
            [[maybe_unused]] const auto ignored = ::read(gate[0], &c, 1); // all start when the gate closes
            kv::core::CollectingDialogs quiet;
            kv::core::DialogsScope scope(quiet);
            const RunResult r = run("Ученик"_w, "G" + std::to_string(p));
            int failed = 0;
            for (const char* kind : {"STD", "TST", "CSV"}) {
                failed += CREATEEXEDOC(r, "", 2, kind, room.setup).written ? 0 : 1;
            }
            ::_exit(failed);
        }
        players.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (const pid_t pid : players) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "documents not written: " << status;
    }
    std::set<std::string> protocols;
    for (const auto& e : fs::directory_iterator(room.setup.PATHDOC)) {
        if (e.path().extension() == ".rtf" && e.path().filename() != "Physics_1.rtf") {
            protocols.insert(e.path().filename().string());
        }
    }
    std::set<std::string> want;
    for (int n = 1; n <= kPlayers; ++n) {
        want.insert("Ученик_" + std::to_string(n) + ".rtf");
    }
    EXPECT_EQ(protocols, want);
    const std::string journal = slurp(room.file("Physics_1.rtf"));
    EXPECT_EQ(occurrences(journal, "\\row"), kPlayers + 1u); // the heading row and one per run
    EXPECT_EQ(occurrences(journal, "%%%"), 1u);
    const std::string csv = slurp(room.file("Physics_1.csv"));
    EXPECT_EQ(occurrences(csv, "\r\n"), kPlayers + 1u); // the heading and one per run
    for (int p = 0; p < kPlayers; ++p) {
        EXPECT_EQ(occurrences(csv, ";G" + std::to_string(p) + ";"), 1u) << p;
    }
    EXPECT_EQ(leftovers(room.setup.PATHDOC), std::vector<std::string>{}) << "no temporary or lock file stays";
}

} // namespace

TEST(SharedFolder, ThirtyFinishingAtOnceWithRecordLocks) {
    Classroom room;
    thirtyAtOnce(room);
}

TEST(SharedFolder, ThirtyFinishingAtOnceWithTheLockFile) {
    const ScopedEnv lockFile("KV_LOCK_FILE", "1");
    Classroom room;
    thirtyAtOnce(room);
}

// A journal or a results table that the teacher made read-only is reported and stays as it is.
TEST(SharedFolder, ReadOnlyRecordsAreReportedNotReplaced) {
    Classroom room;
    kv::core::CollectingDialogs dialogs;
    kv::core::DialogsScope scope(dialogs);
    const RunResult r = run("Иванов"_w, "G");
    const struct {
        const char* kind;
        const char* file;
        const char* message;
    } records[] = {{"TST", "Physics_1.rtf", "Журнал тестирования не записан"},
                   {"CSV", "Physics_1.csv", "Таблица результатов не записана"}};
    for (const auto& rec : records) {
        SCOPED_TRACE(rec.kind);
        ASSERT_TRUE(CREATEEXEDOC(r, "", 2, rec.kind, room.setup).written);
        const fs::path path = room.file(rec.file);
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        const std::string before = slurp(path);
        dialogs.messages.clear();
        EXPECT_FALSE(CREATEEXEDOC(r, "", 2, rec.kind, room.setup).written);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        const std::string message = kv::core::toUtf8(dialogs.messages[0]);
        EXPECT_EQ(message.rfind(rec.message, 0), 0u) << message;
        EXPECT_NE(message.find(rec.file), std::string::npos) << message;
        EXPECT_NE(message.find("только для чтения"), std::string::npos) << message;
        EXPECT_EQ(slurp(path), before);
        EXPECT_EQ(statOf(path).st_mode & 0777, 0444u);
    }
}

// The temporary file of a program killed while writing goes at the next write to the folder; that of a writer
// at work stays.
TEST(SharedFolder, LeftoversOfAKilledWriterGoAtTheNextWrite) {
    Classroom room;
    fs::create_directories(room.setup.PATHDOC);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        kv::core::AtomicFile part;
        part.open(room.setup.PATHDOC, "Physics_1.rtf");
        part.write("{\\rtf1 half a journ");
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    const auto killed = leftovers(room.setup.PATHDOC);
    ASSERT_EQ(killed.size(), 1u);
    EXPECT_NE(killed[0].find(".kvpart-"), std::string::npos) << killed[0];

    kv::core::AtomicFile atWork;
    ASSERT_TRUE(atWork.open(room.setup.PATHDOC, "Other.csv"));
    kv::core::CollectingDialogs dialogs;
    kv::core::DialogsScope scope(dialogs);
    ASSERT_TRUE(CREATEEXEDOC(run("Иванов"_w, "G"), "", 2, "CSV", room.setup).written);
    EXPECT_EQ(leftovers(room.setup.PATHDOC), std::vector<std::string>{atWork.tempPath().filename().string()});
}

// While another program holds the folder, the writer calls back between its tries (the window repaints
// there), in both kinds of lock, and writes once the folder is free.
TEST(SharedFolder, WaitingForTheFolderCallsBack) {
    for (const bool lockFile : {false, true}) {
        SCOPED_TRACE(lockFile ? "lock file" : "record lock");
        const ScopedEnv env("KV_LOCK_FILE", lockFile ? "1" : "0");
        Classroom room;
        fs::create_directories(room.setup.PATHDOC);
        std::optional<FolderLock> other(std::in_place, room.setup.PATHDOC, 1s);
        ASSERT_TRUE(other->held());
        int calls = 0;
        room.setup.whileWaiting = [&] {
            if (++calls == 20) {
                other.reset();
            }
        };
        kv::core::CollectingDialogs dialogs;
        kv::core::DialogsScope scope(dialogs);
        EXPECT_TRUE(CREATEEXEDOC(run("Иванов"_w, "G"), "", 2, "CSV", room.setup).written);
        EXPECT_EQ(calls, 20);
        EXPECT_TRUE(dialogs.messages.empty());
    }
}
