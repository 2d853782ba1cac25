/*
 * Tests what happens as the program starts: the authoring tool is chosen only by its exact file
 * name, the error log is switched on from a string, a lock allows one running instance per path,
 * and each program gets a private scratch folder, with a sweep that removes abandoned ones. The
 * error record is tested too. The scratch tests work in folders of their own under the temp root.
 * They fork children, joined by pipes, to stand for programs that were killed, are still waiting
 * or start together. A folder counts as claimed by its ".kvowner" record. The error-log test sets
 * fields of the process-wide state from kv::core::state() and switches the log off again at its
 * end.
 */
#include "app/errorlog.h"
#include "app/startup.h"
#include "core/scratch.h"
#include "core/scratchlock.h"
#include "core/state.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kv::app;

TEST(Startup, ModeChoiceByFileName) {
    struct Case {
        const char* name;
        bool authoring;
    };
    // Only the exact name "Kvarton" chooses authoring. Another case, a suffix, an extension, a
    // trailing space or an empty name all start the player.
    const Case cases[] = {
        {"Kvarton", true},      {"kvarton", false}, {"Kvarton2", false}, {"Algebra", false},
        {"Kvarton.exe", false}, {"", false},        {"Kvarton ", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isAuthoringName(c.name), c.authoring) << c.name;
    }
}

TEST(Startup, ErrorLogSwitch) {
    EXPECT_TRUE(wantsErrorLog("d"));
    EXPECT_TRUE(wantsErrorLog("HND"));
    // Built with an explicit length of 4, so the NUL byte and what follows it are part of the
    // argument.
    EXPECT_TRUE(wantsErrorLog(std::string("\xFF\x00xd", 4)));
    EXPECT_FALSE(wantsErrorLog("HNAST"));
    EXPECT_FALSE(wantsErrorLog(""));
}

TEST(Startup, LockNameFollowsThePathBytes) {
    // Cyrillic names of equal length, and paths that differ only past the 200th byte, get names of their own.
    const std::string longPath = "/" + std::string(400, 'x');
    // The two Cyrillic names have the same length in bytes, and the two long paths differ only in
    // their last byte. A name merely cut to a length or with its non-ASCII bytes replaced would
    // therefore repeat.
    const std::vector<std::string> paths = {"/home/u/Тест", "/home/u/Урок", "/home/u/café/Тест", longPath,
                                            longPath + "y"};
    std::set<std::string> names;
    for (const auto& path : paths) {
        const std::string name = instanceLockName(path);
        // The same path gives the same name every time, at most 255 bytes long, with no "/" and
        // neither of the two high bytes checked.
        EXPECT_EQ(name, instanceLockName(path));
        EXPECT_LE(name.size(), 255u);
        EXPECT_EQ(name.find_first_of("/\x80\xFF"), std::string::npos) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), paths.size());

    const std::string dir = "/tmp/kv-test-" + std::to_string(getpid()) + "/";
    // The program files need not exist, since the lock file is kept in a folder of its own. first
    // holds its lock until the test ends, so the third call is refused.
    auto first = acquireInstanceLock(dir + "Тест");
    ASSERT_TRUE(first);
    EXPECT_TRUE(acquireInstanceLock(dir + "Урок")) << "another program of the same folder runs on its own";
    EXPECT_FALSE(acquireInstanceLock(dir + "Тест"));
}

TEST(Startup, SingleInstancePerPathAndStaleLocksAreTakenOver) {
    const std::string path = "/tmp/kv-test-" + std::to_string(getpid()) + "/Algebra";
    auto first = acquireInstanceLock(path);
    ASSERT_TRUE(first);
    EXPECT_FALSE(acquireInstanceLock(path));          // same path: refused
    EXPECT_TRUE(acquireInstanceLock(path + "_copy")); // another path runs on its own
    // Releases the lock so that the stale-lock case starts from a free path.
    first.reset();

    // A lock file left by a process that has died does not block the next start.
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    // The folder the instance lock's file goes in: the runtime location, or the temp path when
    // there is none.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) {
        dir = QDir::tempPath();
    }
    QFile stale(dir + "/" + QString::fromStdString(instanceLockName(path)));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Lines of process id, program name and host name, naming the dead child on this host. The
    // lock therefore finds its owner gone and takes the file over.
    stale.write(QByteArray::number(child) + "\nKvarton\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    EXPECT_TRUE(acquireInstanceLock(path));
}

TEST(Startup, ScratchFolderIsPrivateUniqueAndRemovedOnlyWhenEmpty) {
    const auto root = std::filesystem::temp_directory_path() / ("kv-scratch-" + std::to_string(getpid()));
    std::filesystem::create_directories(root);
    // The second call passes the root with a trailing slash; both results must still land in
    // root/kvts/ and differ.
    const std::string a = kv::core::createScratchFolder(root.string());
    const std::string b = kv::core::createScratchFolder(root.string() + "/");
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(a.back(), '/');
    EXPECT_EQ(a.rfind(root.string() + "/kvts/", 0), 0u);
    struct stat st {};
    ASSERT_EQ(stat(a.c_str(), &st), 0);
    // Readable and writable by the owner only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    std::filesystem::path file = std::filesystem::path(a) / "left.txt";
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        std::fclose(f);
    }
    // A folder that still holds a file stays in place.
    kv::core::removeScratchFolderIfEmpty(a);
    EXPECT_TRUE(std::filesystem::exists(a)); // still holds a file
    std::filesystem::remove(file);
    kv::core::removeScratchFolderIfEmpty(a);
    EXPECT_FALSE(std::filesystem::exists(a));

    // A temp root that cannot hold folders gives an empty path, never a crash.
    EXPECT_EQ(kv::core::createScratchFolder("/proc/nonexistent/dir"), "");
    std::filesystem::remove_all(root);
}

// An existing "<temp>/kvts" is used only when nobody else controls it; otherwise the scratch folder is a private
// "<temp>/kvts-XXXXXX", and nothing is made where the untrusted "kvts" leads.
TEST(Startup, UntrustedSharedParentIsNotUsed) {
    namespace fs = std::filesystem;
    // A space, a Latin accent and Cyrillic in the root path, so non-ASCII and blank characters in
    // the parent are exercised.
    const fs::path root = fs::temp_directory_path() / ("kv-kvts-" + std::to_string(getpid()) + " é Тест");
    const fs::path elsewhere = fs::temp_directory_path() / ("kv-elsewhere-" + std::to_string(getpid()));
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        bool used;
    };
    // Each case prepares root/kvts and says whether the scratch folder must be made inside it
    // (used) or as a "kvts-" sibling instead. A missing kvts, which is then made, and a folder of
    // this user that is private or sticky are used. A folder others may write without the sticky
    // bit, a link, a plain file and another user's folder are not.
    const Case cases[] = {
        {"missing: made sticky", [](const fs::path&) {}, true},
        {"own folder 0700", [](const fs::path& k) { fs::create_directory(k), chmod(k.c_str(), 0700); }, true},
        {"own folder, sticky, anyone writes",
         [](const fs::path& k) { fs::create_directory(k), chmod(k.c_str(), 01777); }, true},
        {"anyone writes, not sticky", [](const fs::path& k) { fs::create_directory(k), chmod(k.c_str(), 0777); },
         false},
        {"group writes, not sticky", [](const fs::path& k) { fs::create_directory(k), chmod(k.c_str(), 0770); }, false},
        {"symbolic link to a folder",
         [&](const fs::path& k) {
             // The link target is world-writable and sticky, a folder that would pass if it were
             // not reached through a link.
             fs::create_directories(elsewhere);
             chmod(elsewhere.c_str(), 01777);
             fs::create_directory_symlink(elsewhere, k);
         },
         false},
        {"a file", [](const fs::path& k) { std::fclose(std::fopen(k.c_str(), "w")); }, false},
        {"another user's folder",
         [](const fs::path& k) {
             fs::create_directory(k);
             chmod(k.c_str(), 0755);
             if (chown(k.c_str(), 65534, 65534) != 0) {
                 chmod(k.c_str(), 0777); // not root: an unsafe folder all the same
             }
         },
         false},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh root and an absent link target.
        fs::remove_all(root);
        fs::remove_all(elsewhere);
        fs::create_directories(root);
        c.make(root / "kvts");
        const std::string folder = kv::core::createScratchFolder(root.string());
        ASSERT_FALSE(folder.empty()) << c.what;
        const std::string prefix = (root / (c.used ? "kvts/" : "kvts-")).string();
        EXPECT_EQ(folder.rfind(prefix, 0), 0u) << c.what << ": " << folder;
        struct stat st {};
        // lstat on the path without its trailing slash, so a symbolic link is reported as itself
        // instead of being followed to its target.
        ASSERT_EQ(lstat(folder.substr(0, folder.size() - 1).c_str(), &st), 0) << c.what;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.what;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << c.what;
        // Made by this process's effective user, whatever kvts held.
        EXPECT_EQ(st.st_uid, geteuid()) << c.what;
        // Nothing may have been created through the link.
        EXPECT_TRUE(!fs::exists(elsewhere) || fs::is_empty(elsewhere)) << c.what;
    }
    fs::remove_all(root);
    fs::remove_all(elsewhere);
}

TEST(ErrorLog, RecordHoldsTheListedItemsAndIsWrittenOnlyWhenOn) {
    // The record reads the program path and the detail switch from the shared state, and the log
    // is written beside the program as ErrorLog.htm.
    auto& g = kv::core::state();
    const auto dir = std::filesystem::temp_directory_path() / ("kv-errlog-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    g.FILESTARTFULL = (dir / "Algebra").string();
    g.detailedErrors = true;
    const std::string record = formatErrorRecord("boom <x>", "std::runtime_error", "frame1\nframe2");
    // The message is HTML-escaped and the trace's line breaks become <br>.
    for (const char* item : {"Program: ", "Computer: ", "User: ", "Time since start: ", "boom &lt;x&gt;",
                             "std::runtime_error", "frame1<br>"}) {
        EXPECT_NE(record.find(item), std::string::npos) << item;
    }
    g.errorLog = false;
    // With the log off nothing is written, not even an empty file.
    writeErrorLog("boom", "", "");
    EXPECT_FALSE(std::filesystem::exists(dir / "ErrorLog.htm"));
    g.errorLog = true;
    writeErrorLog("boom", "", "");
    writeErrorLog("again", "", "");
    EXPECT_TRUE(std::filesystem::exists(dir / "ErrorLog.htm"));
    // Switched off again so that later tests in this process write no log.
    g.errorLog = false;
    std::filesystem::remove_all(dir);
}

// A killed program's scratch folder is removed by the next program that starts; a folder whose owner still runs,
// another user's folder and anything that is not a claimed folder of this user stay.
TEST(Startup, AbandonedScratchFoldersAreRemovedOthersKept) {
    namespace fs = std::filesystem;
    // A root of its own keeps this test's folders apart from any other scratch folders in the temp
    // root.
    const fs::path root = fs::temp_directory_path() / ("kv-abandoned-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    // A child process makes a scratch folder under root, reports it and then dies by SIGKILL or waits.
    auto folderOfChild = [&](bool dies, pid_t& child) {
        // Pipe through which the child sends back the path of the folder it made.
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        child = fork();
        if (child == 0) {
            const std::string folder = kv::core::createScratchFolder(root.string());
            (void)!write(fds[1], folder.data(), folder.size());
            close(fds[1]);
            if (dies) {
                raise(SIGKILL);
            }
            pause();
            _exit(0);
        }
        // The parent's copy of the write end is closed first; otherwise the read below would never
        // see end of file.
        close(fds[1]);
        char buf[4096];
        std::string folder;
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) {
            folder.append(buf, static_cast<std::size_t>(n));
        }
        close(fds[0]);
        if (dies) {
            waitpid(child, nullptr, 0);
        }
        // createScratchFolder returns the path with a trailing slash, so parent_path() yields the
        // folder itself, not its parent.
        return fs::path(folder).parent_path();
    };
    // A private folder whose ".kvowner" holds the given record; every record given here starts
    // with a process id.
    auto withRecord = [](const fs::path& folder, const std::string& record) {
        fs::create_directory(folder);
        chmod(folder.c_str(), 0700);
        std::ofstream(folder / ".kvowner") << record;
        return folder;
    };
    auto fileIn = [](const fs::path& folder) {
        fs::create_directories(folder);
        std::ofstream(folder / "left.html") << "x";
        return folder;
    };

    auto emptyIn = [](const fs::path& folder) {
        fs::create_directories(folder);
        return folder;
    };
    // Only the temporary ".kvowner.new" exists, as while the record is being written.
    auto recordBeingWritten = [](const fs::path& folder) {
        fs::create_directories(folder);
        std::ofstream(folder / ".kvowner.new") << "12";
        return folder;
    };
    // A folder last changed longer ago than any start takes.
    auto old = [](const fs::path& folder) {
        // Access time left as it is, modification time set 11 minutes back.
        const timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - 11 * 60, 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
        return folder;
    };

    pid_t dead = 0, live = 0;
    const fs::path deadFolder = fileIn(folderOfChild(true, dead));
    const fs::path liveFolder = fileIn(folderOfChild(false, live));
    // This process's own scratch folder. Its record serves below as the exact record of a running
    // process.
    const fs::path own(kv::core::createScratchFolder(root.string()));
    const fs::path ownFolder = own.parent_path();
    std::string ownRecord;
    std::getline(std::ifstream(ownFolder / ".kvowner"), ownRecord);
    pid_t other = 0;
    const fs::path otherFolder = folderOfChild(true, other);
    // Succeeds only with the right to change owners. Without it the folder stays this user's with
    // a dead owner, and it is expected to go.
    const bool otherUser = chown(otherFolder.c_str(), 65534, 65534) == 0;
    fs::create_directories(root / "elsewhere");
    // A folder with a dead owner's record, outside the swept names and reached below through a
    // link.
    withRecord(root / "elsewhere" / "target", std::to_string(dead) + " 1");

    struct Case {
        const char* what;
        fs::path folder;
        bool removed;
    };
    // "reused" and "norlock" both name this running process; they differ only in the text after
    // the process id, and only the exact record of this process keeps its folder. Empty folders
    // without a record go only once old, folders holding files never. Of the "kvts-" names, only
    // those with a six-character suffix are swept.
    const std::vector<Case> cases = {
        {"killed process", deadFolder, true},
        {"running process", liveFolder, false},
        {"this process", ownFolder, false},
        {"fallback folder of a killed process", withRecord(root / "kvts-Ab3xYz", std::to_string(dead) + " 1"), true},
        {"process id used again by another process",
         withRecord(root / "kvts" / "reused", std::to_string(getpid()) + " 1"), true},
        {"recorded process runs, lock not held", withRecord(root / "kvts" / "norlock", ownRecord), false},
        {"no owner record, files of a program", fileIn(root / "kvts" / "unclaimed"), false},
        {"killed before its claim", old(emptyIn(root / "kvts" / "unclaimd")), true},
        {"killed while writing its owner record", old(recordBeingWritten(root / "kvts" / "halfclm")), true},
        {"made a moment ago, claim to come", emptyIn(root / "kvts" / "newborn"), false},
        {"owner record being written a moment ago", recordBeingWritten(root / "kvts" / "claimng"), false},
        {"old, no owner record, files of a program", old(fileIn(root / "kvts" / "oldfile")), false},
        {"fallback name of another form", withRecord(root / "kvts-longer-name", std::to_string(dead) + " 1"), false},
        {"another user's folder", otherFolder, !otherUser},
        {"link to a folder of a killed process", root / "elsewhere" / "target", false},
    };
    // A link in the swept folder under a fallback-style name, pointing to the dead owner's folder.
    fs::create_directory_symlink(root / "elsewhere" / "target", root / "kvts-Lnk123");

    // Swept here with a trailing slash and later without one; both forms of the root must work.
    kv::core::removeAbandonedScratchFolders(root.string() + "/");
    for (const Case& c : cases) {
        EXPECT_EQ(!fs::exists(c.folder), c.removed) << c.what;
    }
    // The link itself stays, not only its target.
    EXPECT_TRUE(fs::is_symlink(root / "kvts-Lnk123"));
    EXPECT_TRUE(fs::exists(liveFolder / "left.html"));

    // Once the waiting process is killed, its folder goes too.
    kill(live, SIGKILL);
    // Reaped, so the process is fully gone before the second sweep.
    waitpid(live, nullptr, 0);
    kv::core::removeAbandonedScratchFolders(root.string());
    EXPECT_FALSE(fs::exists(liveFolder));
    EXPECT_TRUE(fs::exists(ownFolder));

    // This process's folder, emptied, goes with its owner record.
    kv::core::removeScratchFolderIfEmpty(own.string());
    // Removed although it still held its owner record.
    EXPECT_FALSE(fs::exists(ownFolder));
    fs::remove_all(root);
}

// Programs started together each make and claim a folder of their own, sweeping the parent for abandoned folders
// as every start does, and none loses its folder to another's sweep: 16 processes at once, 50 rounds.
TEST(Startup, ProgramsStartedTogetherEachKeepTheirScratchFolder) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("kv-together-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    constexpr int kPrograms = 16;
    constexpr int kRounds = 50;
    // What a child found wrong, as its exit status.
    enum : int { kOk = 0, kNoFolder = 1, kNotClaimed = 2, kLostAfterSweeps = 3 };
    // True when the folder's record starts with this process's id.
    auto claimedByThisProcess = [](const std::string& folder) {
        std::ifstream in(fs::path(folder) / ".kvowner");
        long pid = 0;
        return (in >> pid) && pid == static_cast<long>(getpid());
    };
    for (int round = 0; round < kRounds; ++round) {
        // Three pipes. start releases every child at once when the parent closes its write end.
        // swept collects one byte from each child after its first sweep. done, closed by the
        // parent once all bytes are in, tells the children to stop sweeping.
        int start[2], swept[2], done[2];
        ASSERT_EQ(pipe(start), 0);
        ASSERT_EQ(pipe(swept), 0);
        ASSERT_EQ(pipe(done), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < kPrograms; ++i) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // A child closes the ends it does not use: while any child held start or done open
                // for writing, the readers would never see end of file.
                close(start[1]);
                close(swept[0]);
                close(done[1]);
                char c;
                (void)!read(start[0], &c, 1); // all start when the parent closes the pipe
                const std::string folder = kv::core::createScratchFolder(root.string());
                kv::core::removeAbandonedScratchFolders(root.string());
                // Checked right after making the folder and sweeping once.
                int status = folder.empty() ? kNoFolder : claimedByThisProcess(folder) ? kOk : kNotClaimed;
                (void)!write(swept[1], "x", 1);
                // Sweeps again and again until every other program has made its folder and swept.
                pollfd others{done[0], POLLIN, 0};
                // poll with a 1 ms timeout returns 0 until the parent closes done. Until then this
                // child keeps sweeping while the others start.
                while (poll(&others, 1, 1) == 0) {
                    kv::core::removeAbandonedScratchFolders(root.string());
                }
                // A folder that was claimed at first but lost its record during the others'
                // sweeps.
                if (status == kOk && !claimedByThisProcess(folder)) {
                    status = kLostAfterSweeps;
                }
                // Removes the folder again, so kvts is empty when all rounds end.
                kv::core::removeScratchFolderIfEmpty(folder);
                _exit(status);
            }
            children.push_back(child);
        }
        // The parent closes the ends that only children use.
        close(start[0]);
        close(swept[1]);
        close(done[0]);
        // End of file on start: every child goes now.
        close(start[1]);
        char c;
        // Waits until each child has made its folder and swept once.
        for (int i = 0; i < kPrograms; ++i) {
            (void)!read(swept[0], &c, 1);
        }
        // Only then ends the sweeping loops.
        close(done[1]);
        close(swept[0]);
        int failures = 0;
        for (const pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kOk)
                << "round " << round << ": " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            failures += !(WIFEXITED(status) && WEXITSTATUS(status) == kOk);
        }
        // Stops at the first round with a failure instead of running the remaining rounds.
        ASSERT_EQ(failures, 0) << "round " << round;
    }
    // Every child removed its own folder.
    EXPECT_TRUE(fs::is_empty(root / "kvts"));
    fs::remove_all(root);
}

// A claim waits while another starting program holds the folder's lock to look at it, instead of failing.
TEST(Startup, ClaimWaitsForALockHeldToLookAtTheFolder) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("kv-claimwait-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // A descriptor of the folder itself, locked exclusively as another starting program would
    // while looking at it.
    const int looking = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(looking, LOCK_EX | LOCK_NB), 0);
    // The lock goes when this sole descriptor is closed, 200 ms later.
    std::thread lookDone([looking] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        close(looking);
    });
    // Must wait for that release and then succeed, rather than fail because the lock is taken.
    EXPECT_TRUE(kv::core::claimScratchFolder(folder.string()));
    lookDone.join();
    // The claim wrote the owner record.
    EXPECT_TRUE(fs::is_regular_file(folder / ".kvowner"));
    fs::remove_all(folder);
}
