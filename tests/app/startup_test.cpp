#include "app/errorlog.h"
#include "app/startup.h"
#include "core/scratch.h"
#include "core/state.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kv::app;

TEST(Startup, ModeChoiceByFileName) {
    struct Case {
        const char* name;
        bool authoring;
    };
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
    EXPECT_TRUE(wantsErrorLog(std::string("\xFF\x00xd", 4)));
    EXPECT_FALSE(wantsErrorLog("HNAST"));
    EXPECT_FALSE(wantsErrorLog(""));
}

TEST(Startup, LockNameFollowsThePath) {
    EXPECT_EQ(instanceLockName("/home/u/Algebra"), "_home_u_Algebra.lock");
    const std::string longPath = "/" + std::string(400, 'x');
    const std::string name = instanceLockName(longPath);
    EXPECT_LE(name.size(), 255u);
    EXPECT_NE(name, instanceLockName("/" + std::string(401, 'x')));
}

TEST(Startup, SingleInstancePerPathAndStaleLocksAreTakenOver) {
    const std::string path = "/tmp/kv-test-" + std::to_string(getpid()) + "/Algebra";
    auto first = acquireInstanceLock(path);
    ASSERT_TRUE(first);
    EXPECT_FALSE(acquireInstanceLock(path));          // same path: refused
    EXPECT_TRUE(acquireInstanceLock(path + "_copy")); // another path runs on its own
    first.reset();

    // A lock file left by a process that has died does not block the next start.
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) {
        dir = QDir::tempPath();
    }
    QFile stale(dir + "/" + QString::fromStdString(instanceLockName(path)));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
    stale.write(QByteArray::number(child) + "\nKvarton\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    EXPECT_TRUE(acquireInstanceLock(path));
}

TEST(Startup, ScratchFolderIsPrivateUniqueAndRemovedOnlyWhenEmpty) {
    const auto root = std::filesystem::temp_directory_path() / ("kv-scratch-" + std::to_string(getpid()));
    std::filesystem::create_directories(root);
    const std::string a = kv::core::createScratchFolder(root.string());
    const std::string b = kv::core::createScratchFolder(root.string() + "/");
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(a.back(), '/');
    EXPECT_EQ(a.rfind(root.string() + "/kvts/", 0), 0u);
    struct stat st {};
    ASSERT_EQ(stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    std::filesystem::path file = std::filesystem::path(a) / "left.txt";
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        std::fclose(f);
    }
    kv::core::removeScratchFolderIfEmpty(a);
    EXPECT_TRUE(std::filesystem::exists(a)); // still holds a file
    std::filesystem::remove(file);
    kv::core::removeScratchFolderIfEmpty(a);
    EXPECT_FALSE(std::filesystem::exists(a));

    // A temp root that cannot hold folders gives an empty path, never a crash.
    EXPECT_EQ(kv::core::createScratchFolder("/proc/nonexistent/dir"), "");
    std::filesystem::remove_all(root);
}

TEST(ErrorLog, RecordHoldsTheListedItemsAndIsWrittenOnlyWhenOn) {
    auto& g = kv::core::state();
    const auto dir = std::filesystem::temp_directory_path() / ("kv-errlog-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    g.FILESTARTFULL = (dir / "Algebra").string();
    g.detailedErrors = true;
    const std::string record = formatErrorRecord("boom <x>", "std::runtime_error", "frame1\nframe2");
    for (const char* item : {"Program: ", "Computer: ", "User: ", "Time since start: ", "boom &lt;x&gt;",
                             "std::runtime_error", "frame1<br>"}) {
        EXPECT_NE(record.find(item), std::string::npos) << item;
    }
    g.errorLog = false;
    writeErrorLog("boom", "", "");
    EXPECT_FALSE(std::filesystem::exists(dir / "ErrorLog.htm"));
    g.errorLog = true;
    writeErrorLog("boom", "", "");
    writeErrorLog("again", "", "");
    EXPECT_TRUE(std::filesystem::exists(dir / "ErrorLog.htm"));
    g.errorLog = false;
    std::filesystem::remove_all(dir);
}
