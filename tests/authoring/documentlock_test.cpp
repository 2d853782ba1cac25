// LibreOffice's lock file beside a document: read, judged stale or held, and named in the messages.

#include "authoring/documentlock.h"
#include "core/childgroups.h"
#include "core/cp1251.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace kv::authoring;
using kv::core::toUtf8;

// The lock line holds five comma-separated fields ended by ";": office user name, login, host,
// date and profile URL. An empty first field still parses, as this first case shows.
TEST(OfficeLockFile, FieldsWithEscapes) {
    const auto lock = parseOfficeLock(",anna,school-pc,13.12.2026 09:30,file:///home/anna/.config/libreoffice/4;");
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->officeUser, "");
    EXPECT_EQ(lock->user, "anna");
    EXPECT_EQ(lock->host, "school-pc");
    EXPECT_EQ(lock->date, "13.12.2026 09:30");
    EXPECT_EQ(lock->profileUrl, "file:///home/anna/.config/libreoffice/4");

    // A "," or ";" inside a field is written with a "\" before it.
    const auto escaped = parseOfficeLock("Анна Иванова\\, учитель,anna,pc\\;1,date,url;");
    ASSERT_TRUE(escaped);
    EXPECT_EQ(escaped->officeUser, "Анна Иванова, учитель");
    EXPECT_EQ(escaped->host, "pc;1");

    // Each input here is rejected: empty text, text with no separators, an empty login, an empty
    // host, and a line cut off after the login.
    for (const char* broken : {"", "garbage", ",,host,date,url;", ",anna,,date,url;", ",anna"}) {
        EXPECT_FALSE(parseOfficeLock(broken)) << broken;
    }
    // The lock path is the document's directory plus ".~lock.", the file name and "#". Non-ASCII
    // directory and file names are kept as they are.
    EXPECT_EQ(officeLockPath("/home/anna/Тесты/Физика.docx"), "/home/anna/Тесты/.~lock.Физика.docx#");
}

// Each test gets a fresh temporary directory holding a small document, so each test writes its own
// lock file next to it.
class DocumentLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc_ = (fs::path(dir_.dir()) / "Физика.docx").string();
        std::ofstream(doc_) << "document";
    }
    // Binary mode writes the content without newline translation. Each call truncates the file, so
    // it replaces the previous lock.
    void lock(const std::string& content) { std::ofstream(officeLockPath(doc_), std::ios::binary) << content; }
    // The host has a short and a fully qualified name and one login. The lambda's answer to
    // whether LibreOffice runs is fixed per call, so each case can choose it.
    LockHost host(bool officeRunning) const {
        return LockHost{{"school-pc", "school-pc.example.org"}, "anna", [officeRunning] { return officeRunning; }};
    }

    kv::testsupport::TempDir dir_;
    std::string doc_;
};

// With no lock file present the state is None.
TEST_F(DocumentLockTest, StaleOnlyWhenThisUserHereHasNoOfficeRunning) {
    EXPECT_EQ(checkDocumentLock(doc_, host(false)).state, LockState::None);

    struct Case {
        const char* content;
        bool officeRunning;
        LockState state;
        bool mine;
    };
    // A lock is stale only when the login matches and the host matches either host name (compared
    // without regard to case) and no office is running. Unparsable content counts as held, and
    // mine is true only for the login-and-host match.
    const Case cases[] = {
        {",anna,school-pc,13.12.2026 09:30,file:///home/anna;", false, LockState::Stale, true},
        {",anna,SCHOOL-PC.example.org,13.12.2026 09:30,url;", false, LockState::Stale, true}, // the full name
        {",anna,school-pc,13.12.2026 09:30,url;", true, LockState::Held, true},    // LibreOffice still runs here
        {",anna,teacher-pc,13.12.2026 09:30,url;", false, LockState::Held, false}, // another computer
        {",boris,school-pc,13.12.2026 09:30,url;", false, LockState::Held, false}, // another user
        {"not a lock file", false, LockState::Held, false},
        {"", false, LockState::Held, false},
    };
    for (const Case& c : cases) {
        lock(c.content);
        const DocumentLock found = checkDocumentLock(doc_, host(c.officeRunning));
        EXPECT_EQ(found.state, c.state) << c.content;
        EXPECT_EQ(found.mine, c.mine) << c.content;
        // The lock path is reported for every case, even when the content could not be parsed.
        EXPECT_EQ(found.lockFile, officeLockPath(doc_));
    }
}

TEST_F(DocumentLockTest, MessagesNameTheLockFileAndWhatToDo) {
    const std::string lockFile = officeLockPath(doc_);
    lock(",boris,teacher-pc,13.12.2026 09:30,url;");
    // The messages are converted with toUtf8 before comparison. Their lines end in CR LF, and the
    // lock path sits on its own line.
    const std::string other = toUtf8(heldLockMessage(checkDocumentLock(doc_, host(false))));
    EXPECT_EQ(other,
              "Файл теста открыт другой программой.\r\n"
              "Файл блокировки LibreOffice:\r\n" +
                  lockFile +
                  "\r\n"
                  "Документ открыт пользователем boris на компьютере teacher-pc (13.12.2026 09:30).\r\n"
                  "Закройте документ в LibreOffice и повторите.\r\n"
                  "Если LibreOffice там уже не работает, удалите этот файл блокировки (он скрытый) и повторите.");

    lock(",anna,school-pc,13.12.2026 09:30,url;");
    // For a lock of this user on this host with the office running, the message says the document
    // is open on this computer instead. It puts the lock path in parentheses.
    const std::string here = toUtf8(heldLockMessage(checkDocumentLock(doc_, host(true))));
    EXPECT_TRUE(here.starts_with("Файл теста открыт другой программой.\r\nДокумент открыт в LibreOffice на этом "
                                 "компьютере (файл блокировки\r\n" +
                                 lockFile + ").\r\n"))
        << here;

    // The stale note is a single line ending with the lock path.
    EXPECT_EQ(toUtf8(staleLockNote(checkDocumentLock(doc_, host(false)))),
              "Устаревший файл блокировки LibreOffice пропущен (LibreOffice не запущен): " + lockFile);

    // Control characters of a lock file do not reach the message.
    lock(",bo\x1b[2Jris,pc\n2,date,url;");
    const std::string strange = heldLockMessage(checkDocumentLock(doc_, host(false)));
    EXPECT_EQ(strange.find('\x1b'), std::string::npos);
    EXPECT_NE(toUtf8(strange).find("пользователем bo?[2Jris на компьютере pc2"), std::string::npos);
}

// A stand-in LibreOffice process: a copy of sleep named soffice.bin.
class OfficeProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        // Copying /bin/sleep under the name soffice.bin makes its processes show that name in
        // /proc/<pid>/comm, which startDetached waits for.
        office_ = fs::path(dir_.dir()) / "soffice.bin";
        fs::copy_file("/bin/sleep", office_);
    }
    // Every recorded pid is killed. WNOHANG keeps teardown from blocking on processes that are not
    // children of the test.
    void TearDown() override {
        for (const int pid : started_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, WNOHANG);
        }
    }
    // True when pid is among the processes foreignOfficeProcesses currently returns.
    static bool listed(int pid) {
        const auto found = foreignOfficeProcesses();
        return std::find(found.begin(), found.end(), pid) != found.end();
    }
    // Runs the stand-in through a shell that ends at once, so that it belongs to no process of this program;
    // `group`: in a process group of its own. The stand-in's process id.
    int startDetached(bool group) {
        // The inner shell starts the copy in the background and prints its pid via $!, then exits,
        // leaving the copy without this test as its parent. setsid adds a new session and process
        // group.
        const std::string command =
            std::string(group ? "setsid " : "") + "sh -c '\"" + office_.string() + "\" 30 >/dev/null 2>&1 & echo $!'";
        std::FILE* out = ::popen(command.c_str(), "r");
        int pid = 0;
        if (out != nullptr) {
            // An unreadable pid is left as 0, which the callers' ASSERT_GT rejects.
            if (std::fscanf(out, "%d", &pid) != 1) {
                pid = 0;
            }
            ::pclose(out);
        }
        started_.push_back(pid);
        // Until it runs as the stand-in (exec done).
        for (int i = 0; i < 100; ++i) {
            // The loop polls up to 100 times at 20 ms, about two seconds in all. It returns the
            // pid even if the name never appears.
            std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
            std::string name;
            std::getline(comm, name);
            if (name == "soffice.bin") {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return pid;
    }

    kv::testsupport::TempDir dir_;
    fs::path office_;
    std::vector<int> started_;
};

TEST_F(OfficeProcesses, ThisProgramsOwnOfficeDoesNotCount) {
    // Someone else's: counted.
    const int foreign = startDetached(false);
    ASSERT_GT(foreign, 0);
    EXPECT_TRUE(listed(foreign));

    // A child of this program (the listener it keeps running): not counted.
    const pid_t child = ::fork();
    // The forked child execs the copy directly, so it remains a child of the test process.
    if (child == 0) {
        ::execl(office_.c_str(), "soffice.bin", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    started_.push_back(child);
    // A fixed 200 ms wait gives the exec time to finish before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(listed(child));

    // One in a process group this program recorded as its own (it outlived the process that started it): not
    // counted once the group is recorded.
    const int grouped = startDetached(true);
    ASSERT_GT(grouped, 0);
    EXPECT_TRUE(listed(grouped));
    // In /proc/<pid>/stat the state, parent pid and process group follow the command name.
    // Scanning from the last ")" copes with spaces or parentheses in that name.
    std::ifstream stat("/proc/" + std::to_string(grouped) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    int group = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + text.rfind(')') + 2, "%*c %*d %d", &group), 1);
    // Once the group is recorded the process drops out of the list.
    ASSERT_TRUE(kv::core::addChildGroup(group));
    EXPECT_FALSE(listed(grouped));
    kv::core::removeChildGroup(group);
    // The unrelated detached process is still listed, so the record excluded only its own group.
    EXPECT_TRUE(listed(foreign));
}

} // namespace
