// kvarton-cli under stress: builds running at once in one folder, builds killed on the way, a full disk.
// Every test under a final name is complete and holds its own document.

#include "core/cp1251.h"
#include "formats/archive.h"
#include "formats/dbf.h"
#include "formats/resources.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kv::testsupport::slurp;

namespace {

std::string fixture(const std::string& relative) {
    return std::string(KV_SOURCE_DIR) + "/" + relative;
}

class SafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(work_ = fs::path(root_.dir()) / "work");
        fs::create_directories(tmp_ = fs::path(root_.dir()) / "tmp");
    }

    // Starts the tool in the work folder with a temporary folder of its own.
    std::unique_ptr<QProcess> start(const QStringList& args, const QString& program = KV_CLI) {
        auto process = std::make_unique<QProcess>();
        process->setWorkingDirectory(QString::fromStdString(work_.string()));
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", QString::fromStdString(tmp_.string()));
        // The toolkit's runtime folder of a desktop session, which it makes under TMPDIR when there is none.
        const fs::path runtime = work_.parent_path() / "runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
        process->setProcessEnvironment(env);
        process->start(program, args);
        process->waitForStarted();
        return process;
    }
    static int finish(QProcess& p) {
        if (!p.waitForFinished(180000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 128 + 9;
    }

    // A sibling product's test file with its own comment, under dir/name.
    std::string pkd(const std::string& dir, const std::string& name, const std::string& comment) {
        fs::create_directories(work_ / dir);
        const std::string path = (work_ / dir / name).string();
        kv::formats::CREATEARHFILE(path, {kv::formats::memoryItem("testd", comment + std::string(5000, 'q'))}, false,
                                   std::string_view(comment + ":Pelkorin-QZ"));
        return path;
    }

    // Names in READYTEST (hidden temporary files included).
    std::vector<std::string> ready() const {
        std::vector<std::string> names;
        // Builds killed early, before they made the folder, leave none.
        if (!fs::exists(work_ / "READYTEST")) {
            return names;
        }
        for (const auto& e : fs::directory_iterator(work_ / "READYTEST")) {
            names.push_back(e.path().filename().string());
        }
        return names;
    }

    // True when the file is a whole test: its store lists the archive and the settings table.
    static bool wholeTest(const fs::path& file) {
        const auto list = kv::formats::listResources(file.string());
        if (!list) {
            return false;
        }
        std::set<std::string> names;
        for (const auto& r : *list) {
            names.insert(r.name + "/" + r.type);
        }
        return names.count("TEST/IMG") == 1 && names.count("TPTL/SETT") == 1;
    }

    // Processes started by the tool (their command line or environment names its temporary folder), those
    // named `command` only when given.
    std::vector<pid_t> processesOfTheTool(const std::string& command = {}) const {
        std::vector<pid_t> found;
        for (const auto& e : fs::directory_iterator("/proc")) {
            const std::string name = e.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            const std::string mark = slurp(e.path() / "cmdline") + slurp(e.path() / "environ");
            if (mark.find(tmp_.string()) != std::string::npos &&
                (command.empty() || slurp(e.path() / "comm").rfind(command, 0) == 0)) {
                found.push_back(static_cast<pid_t>(std::stol(name)));
            }
        }
        return found;
    }

    // True when no process of the tool is left (after a few seconds at most).
    bool noOfficeLeft() const {
        for (int i = 0; i < 50; ++i) {
            if (processesOfTheTool().empty()) {
                return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // The tool's LibreOffice processes that run as a listener.
    std::vector<pid_t> listeners() const {
        std::vector<pid_t> found;
        for (const pid_t pid : processesOfTheTool("soffice.bin")) {
            if (slurp(fs::path("/proc") / std::to_string(pid) / "cmdline").find("--accept=") != std::string::npos) {
                found.push_back(pid);
            }
        }
        return found;
    }

    // Succeeds when nothing but the empty scratch parent is left under the temp folder; else names what is left.
    ::testing::AssertionResult scratchGone() const {
        for (const auto& e : fs::recursive_directory_iterator(tmp_)) {
            if (!(e.is_directory() && e.path() == tmp_ / "kvts")) {
                return ::testing::AssertionFailure() << "left behind: " << e.path().string();
            }
        }
        return ::testing::AssertionSuccess();
    }

    kv::testsupport::TempDir root_;
    fs::path work_, tmp_;
};

TEST_F(SafetyTest, BuildsAtOnceInOneFolderEachKeepTheirOwnTest) {
    // Two different tests with the same name, built two at a time, twenty times.
    const std::string a = pkd("a", "Physics.pkd", "A");
    const std::string b = pkd("b", "Physics.pkd", "B");
    for (int round = 0; round < 20; ++round) {
        auto first = start({"build-pkd", QString::fromStdString(a)});
        auto second = start({"build-pkd", QString::fromStdString(b)});
        ASSERT_EQ(finish(*first), 0) << first->readAllStandardOutput().toStdString();
        ASSERT_EQ(finish(*second), 0) << second->readAllStandardOutput().toStdString();
    }
    std::map<std::string, int> carried;
    for (int n = 1; n <= 40; ++n) {
        const std::string test = (work_ / "READYTEST" / ("Physics_" + std::to_string(n))).string();
        const auto archive = kv::formats::findResource(test, "TEST", "IMG");
        ASSERT_TRUE(archive) << test;
        carried[*archive == slurp(a) ? "A" : *archive == slurp(b) ? "B" : "other"]++;
    }
    EXPECT_EQ(carried, (std::map<std::string, int>{{"A", 20}, {"B", 20}}));
    EXPECT_EQ(ready().size(), 40u) << "no number used twice, nothing else left";
    const auto sett = kv::formats::readDbf((work_ / "TPTL.dbf").string());
    ASSERT_TRUE(sett);
    EXPECT_EQ(sett->recordCount(), 1u);
    EXPECT_TRUE(scratchGone());

    // Two documents converted at once: each test carries its own questions.
    auto doc1 = start({"build", QString::fromStdString(fixture("tests/fixtures/worked_example.docx"))});
    auto doc2 = start({"build", QString::fromStdString(fixture("examples/sample.docx"))});
    ASSERT_EQ(finish(*doc1), 0) << doc1->readAllStandardOutput().toStdString();
    ASSERT_EQ(finish(*doc2), 0) << doc2->readAllStandardOutput().toStdString();
    for (const char* name : {"worked_example_1", "sample_1"}) {
        const fs::path test = work_ / "READYTEST" / name;
        ASSERT_TRUE(wholeTest(test)) << name;
        const fs::path carried = work_ / (std::string(name) + ".pkd");
        ASSERT_TRUE(kv::formats::RESTOFILE(test.string(), "TEST", "IMG", carried.string()) == 0);
        // The archive comment starts with the test's name: "Sample test", or "Пример теста Kvarton".
        const std::string comment = kv::formats::FILEFROMARH(carried.string());
        const bool sample = std::string(name) == "sample_1";
        EXPECT_EQ(comment.find("Sample test") == std::string::npos, sample) << name;
        EXPECT_EQ(comment.find(kv::core::fromUtf8("Пример теста")) != std::string::npos, sample) << name;
    }
    EXPECT_TRUE(scratchGone());
}

TEST_F(SafetyTest, KilledBuildsLeaveNoFileUnderAFinalName) {
    const std::string a = pkd("a", "Physics.pkd", "A");
    // Killed outright at points spread over the build (writing the program takes the longest).
    for (int i = 0; i < 12; ++i) {
        auto p = start({"build-pkd", QString::fromStdString(a)});
        std::this_thread::sleep_for(std::chrono::milliseconds(25 * i));
        ::kill(static_cast<pid_t>(p->processId()), SIGKILL);
        finish(*p);
    }
    for (const auto& name : ready()) {
        if (name[0] != '.') {
            EXPECT_TRUE(wholeTest(work_ / "READYTEST" / name)) << name;
        }
    }
    // A killed build cannot remove its scratch folder; the next build does. A folder that a build killed before
    // it claimed the folder left goes only once it is ten minutes old: the time is made to have passed.
    for (const auto& e : fs::directory_iterator(tmp_ / "kvts")) {
        if (!fs::exists(e.path() / ".kvowner")) {
            const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 11 * 60, 0}};
            ::utimensat(AT_FDCWD, e.path().c_str(), times, 0);
        }
    }
    auto next = start({"build-pkd", QString::fromStdString(a)});
    ASSERT_EQ(finish(*next), 0);
    EXPECT_TRUE(scratchGone());
    // Asked to end while converting a document: the office processes end and the scratch folder goes.
    const std::string doc = fixture("tests/fixtures/worked_example.docx");
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        for (const auto delay : {300ms, 1500ms}) {
            auto p = start({"build", QString::fromStdString(doc)});
            std::this_thread::sleep_for(delay);
            ::kill(static_cast<pid_t>(p->processId()), sig);
            finish(*p); // ended by the signal (before or after it set up its handling), or built already
            EXPECT_TRUE(noOfficeLeft()) << sig;
            EXPECT_TRUE(scratchGone()) << sig;
        }
    }
    for (const auto& name : ready()) {
        if (name[0] != '.') {
            EXPECT_TRUE(wholeTest(work_ / "READYTEST" / name)) << name;
        }
    }
}

TEST_F(SafetyTest, KilledListenerStillBuildsAndNoOfficeOutlivesTheTool) {
    const QString doc = QString::fromStdString(fixture("tests/fixtures/worked_example.docx"));
    auto p = start({"build", doc, doc, doc, doc});
    // The LibreOffice listener is killed twice while the documents are built (the one-shot conversion the
    // build falls back to is left alone: it is the build's last resort).
    int kills = 0;
    for (int i = 0; i < 1200 && kills < 2 && p->state() != QProcess::NotRunning; ++i) {
        const auto office = listeners();
        if (!office.empty()) {
            std::this_thread::sleep_for(kills == 0 ? 1500ms : 500ms);
            for (const pid_t pid : office) {
                ::kill(pid, SIGKILL);
            }
            ++kills;
        }
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_GE(kills, 1);
    ASSERT_EQ(finish(*p), 0) << p->readAllStandardOutput().toStdString();
    for (int n = 1; n <= 4; ++n) {
        EXPECT_TRUE(wholeTest(work_ / "READYTEST" / ("worked_example_" + std::to_string(n)))) << n;
    }
    EXPECT_TRUE(noOfficeLeft());
    EXPECT_TRUE(scratchGone());

    // The tool killed outright: its LibreOffice and helper end with it.
    // The office seen once is enough: between two looks it may be restarting.
    auto q = start({"build", doc, doc});
    std::vector<pid_t> office;
    for (int i = 0; i < 600 && (office = processesOfTheTool("soffice.bin")).empty(); ++i) {
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_FALSE(office.empty());
    ::kill(static_cast<pid_t>(q->processId()), SIGKILL);
    finish(*q);
    EXPECT_TRUE(noOfficeLeft());
}

// Runs the tool inside a private mount namespace in which `mounted` (a folder of the work folder) is a small
// file system, filled up when `fill` is set; prints the exit status and what is left in the folder.
class FullDiskTest : public SafetyTest {
protected:
    std::string runOnSmallDisk(const std::string& mounted, bool fill, const QStringList& args) {
        fs::create_directories(work_ / mounted);
        QStringList quoted;
        for (const auto& a : args) {
            quoted << "'" + a + "'";
        }
        const QString script =
            QString("mount -t tmpfs -o size=1m none '%1' || exit 99; cd '%2';"
                    "%3"
                    "'%4' %5; echo \"status=$?\"; ls -A '%1' | grep -v '^fill$' | sed 's/^/left=/';"
                    "[ -e TPTL.dbf ] && echo \"tptl=$(stat -c %s TPTL.dbf)\"; true")
                .arg(QString::fromStdString((work_ / mounted).string()), QString::fromStdString(work_.string()),
                     fill ? QString("dd if=/dev/zero of='%1/fill' bs=4k 2>/dev/null;")
                                .arg(QString::fromStdString((work_ / mounted).string()))
                          : QString(),
                     KV_CLI, quoted.join(' '));
        auto p = start({"-Urm", "sh", "-c", script}, "unshare");
        finish(*p);
        return p->readAllStandardOutput().toStdString();
    }
};

TEST_F(FullDiskTest, NothingHalfWrittenIsLeft) {
    const std::string a = pkd("a", "Physics.pkd", "A");
    const std::string probe = runOnSmallDisk("probe", false, {"--help"});
    if (probe.find("status=0") == std::string::npos) {
        GTEST_SKIP() << "no private mounts here: " << probe;
    }
    // The program does not fit in the output folder.
    std::string out = runOnSmallDisk("READYTEST", false, {"build-pkd", QString::fromStdString(a)});
    EXPECT_NE(out.find("Тест не создан!"), std::string::npos) << out;
    EXPECT_NE(out.find("status=1"), std::string::npos) << out;
    EXPECT_EQ(out.find("left="), std::string::npos) << out;

    // The sibling product's test file does not fit.
    out = runOnSmallDisk("READYTEST", true,
                         {"build", QString::fromStdString(fixture("tests/fixtures/worked_example.docx")), "--pkd"});
    EXPECT_NE(out.find("Тест не создан!"), std::string::npos) << out;
    EXPECT_NE(out.find("status=1"), std::string::npos) << out;
    EXPECT_EQ(out.find("left="), std::string::npos) << out;

    // The first build on a full disk leaves no empty settings table behind.
    fs::remove(work_ / "TPTL.dbf");
    fs::create_directories(work_ / "full");
    work_ /= "full";
    fs::create_directories(work_ / "READYTEST");
    out = runOnSmallDisk(".", true, {"build-pkd", QString::fromStdString(a)});
    EXPECT_NE(out.find("status=1"), std::string::npos) << out;
    EXPECT_EQ(out.find("tptl="), std::string::npos) << out;
}

} // namespace
