// Conversion of real documents through LibreOffice, and the failures around it (with a stand-in soffice).

#include "authoring/blocks.h"
#include "authoring/markup.h"
#include "authoring/officelistener.h"
#include "authoring/wordhtml.h"
#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/state.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace kv::authoring;
using kv::core::toUtf8;
using kv::testsupport::slurp;

// Keeps the messages in UTF-8, to compare them with the literals below.
class Utf8Dialogs : public kv::core::CollectingDialogs {
protected:
    // Every dialog message reaches this hook and is stored converted with toUtf8, so tests can
    // compare it with UTF-8 literals.
    void collect(std::string_view text) override { messages.push_back(toUtf8(text)); }
};

// Processes whose command line mentions `needle`.
std::vector<std::string> processesMentioning(const std::string& needle) {
    // Scans the numeric entries of /proc and reads each command line, whose arguments are
    // separated by NUL bytes. Turning the NULs into blanks lets the needle, a path with a blank in
    // it, match across argument boundaries. If /proc cannot be read, ec is set and the list stays
    // empty.
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const auto name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::string cmd = slurp(entry.path() / "cmdline");
        for (auto& c : cmd) {
            if (c == '\0') {
                c = ' ';
            }
        }
        if (cmd.find(needle) != std::string::npos) {
            found.push_back(name + ": " + cmd);
        }
    }
    return found;
}

bool processAlive(int pid) {
    // The state letter follows ") " after the command name. rfind finds the last ')' in case the
    // name itself contains one. An empty read, meaning no such process, gives false, and a zombie
    // ('Z') also counts as ended.
    const std::string stat = slurp(fs::path("/proc") / std::to_string(pid) / "stat");
    if (stat.empty()) {
        return false;
    }
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

class Conversion : public ::testing::Test {
protected:
    // mkdtemp fills in the XXXXXX in place. The root has a blank in its name and the documents
    // folder has Cyrillic letters and blanks, so every conversion here passes such paths to the
    // office program.
    void SetUp() override {
        char pattern[] = "/tmp/kv convert XXXXXX";
        root_ = mkdtemp(pattern);
        tmp_ = root_ / "scratch";
        docs_ = root_ / "папка с пробелом";
        fs::create_directories(tmp_);
        fs::create_directories(docs_);
        // The conversion writes its working files (tw.html, tw.files and others) under this
        // folder, which is given with a trailing slash.
        kv::core::state().PATHTMP = tmp_.string() + "/";
        // Any question raised through the dialogs during a test is answered yes.
        dialogs_.questionAnswer = true;
    }
    void TearDown() override {
        // Fails the test when any process command line still mentions the root folder, which would
        // mean an office process was left running.
        EXPECT_TRUE(processesMentioning(root_.string()).empty()) << "an office process outlived the conversion";
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Copies a fixture into the documents folder under `as` and returns its path.
    std::string document(const std::string& fixture, const std::string& as) {
        const fs::path target = docs_ / as;
        fs::copy_file(fs::path(KV_SOURCE_DIR) / "tests" / "fixtures" / fixture, target,
                      fs::copy_options::overwrite_existing);
        return target.string();
    }

    // Copies the fixture under its own name and converts it with no summary callback.
    std::optional<std::string> convert(const std::string& fixture,
                                       const OfficeOptions& options = OfficeOptions::defaults()) {
        return WORDHTML(document(fixture, fixture), style_, {}, options);
    }

    fs::path root_, tmp_, docs_;
    Utf8Dialogs dialogs_;
    // Members are constructed in declaration order, so dialogs_ exists before the scope that
    // routes messages to it, and the scope ends before dialogs_ is destroyed.
    kv::core::DialogsScope scope_{dialogs_};
    std::string style_;
};

TEST_F(Conversion, WorkedExample) {
    // The callback gets the extracted style and a second text. It records whether the style was
    // non-empty and answers true.
    bool summaryShown = false;
    const auto text = WORDHTML(document("worked_example.docx", "Мой тест.docx"), style_,
                               [&](std::string_view style, std::string_view) {
                                   summaryShown = !style.empty();
                                   return true;
                               });
    ASSERT_TRUE(text.has_value()) << (dialogs_.messages.empty() ? "" : dialogs_.messages[0]);
    EXPECT_TRUE(summaryShown);
    EXPECT_TRUE(dialogs_.messages.empty());

    // The working file: Windows-1251 declared, one plain style element, CR LF line breaks.
    const std::string html = slurp(tmp_ / "tw.html");
    EXPECT_NE(html.find("charset=windows-1251"), std::string::npos);
    EXPECT_EQ(countOf(html, "<head>"), 1u);
    EXPECT_EQ(countOf(html, "<style>"), 1u);
    // Checks that every line feed in the working file is preceded by a carriage return.
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (html[i] == '\n') {
            ASSERT_EQ(html[i - 1], '\r') << "bare line feed at " << i;
        }
    }
    EXPECT_TRUE(style_.starts_with("<style>"));
    EXPECT_TRUE(style_.ends_with("</style></head>\r\n"));

    EXPECT_EQ(readTestName(*text), "Sample test");
    EXPECT_EQ(EXTRTAGHTML("[DESCR]", *text, kCleaned), "Answer every question.");
    const auto sections = readSections(*text);
    ASSERT_TRUE(sections.ok());
    EXPECT_EQ(sections.sections.size(), 1u);
    EXPECT_EQ(readGradingRule(*text).text(), "PROC:80=good:50=fair:0=poor");

    // splitQuestions cuts the text into one block per question, and [DETAIL] and [HINT] are read
    // from inside each block.
    const auto questions = splitQuestions(*text);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(EXTRTAGHTML("[DETAIL]", questions[0], kCleaned), "011:2:1");
    EXPECT_EQ(EXTRTAGHTML("[DETAIL]", questions[1], kCleaned), "SParis:1:1");
    EXPECT_EQ(EXTRTAGHTML("[HINT]", questions[1], kCleaned), "It stands on the Seine.");
    // LibreOffice wraps these lines; the wraps come back as blanks.
    EXPECT_NE(questions[0].find("Which of these numbers are prime? 1) four 2) five 3) seven"), std::string::npos)
        << questions[0];
    EXPECT_NE(questions[1].find("Name the capital of France."), std::string::npos) << questions[1];
    // The copy and the export folder are gone; the document itself is untouched.
    EXPECT_FALSE(fs::exists(tmp_ / "tw.docx"));
    EXPECT_FALSE(fs::exists(tmp_ / "tw.export"));
}

TEST_F(Conversion, TagsSplitAcrossRunsAndLines) {
    const auto split = convert("split_tag.docx");
    ASSERT_TRUE(split.has_value());
    const auto questions = splitQuestions(*split);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(parseDetails(EXTRTAGHTML("[DETAIL]", questions[0], kCleaned)).answer, "Syes");
    EXPECT_NE(questions[0].find("Question text [not a tag] and [ QUE ] stay"), std::string::npos) << questions[0];

    const auto broken = convert("broken_tag.docx");
    ASSERT_TRUE(broken.has_value());
    EXPECT_EQ(EXTRTAGHTML("[DETAIL]", EXTRQUEHTML(*broken, 1), kCleaned), "10:1:1");
}

TEST_F(Conversion, ReferencesInCleanedBlocks) {
    const auto text = convert("entities.docx");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(readTestName(*text), "Tom &amp; Jerry &lt;1&gt;");
    const auto sections = readSections(*text);
    ASSERT_TRUE(sections.ok());
    EXPECT_EQ(sections.sections[0].name, "Cats &amp; mice");
    EXPECT_EQ(parseDetails(EXTRTAGHTML("[DETAIL]", EXTRQUEHTML(*text, 1), kCleaned)).answer, "SA &amp; B");
}

TEST_F(Conversion, PicturesGoToTheirFolder) {
    const auto text = convert("pictures.docx");
    ASSERT_TRUE(text.has_value());
    std::vector<std::string> files;
    // tw.files holds the pictures exported with the document. The returned text refers to them by
    // bare name, while the working tw.html keeps the "tw.files/" prefix.
    for (const auto& e : fs::directory_iterator(tmp_ / "tw.files")) {
        files.push_back(e.path().filename().string());
    }
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(text->find("tw.files/"), std::string::npos);
    EXPECT_NE(slurp(tmp_ / "tw.html").find("src=\"tw.files/"), std::string::npos);
    const std::string descr = EXTRTAGHTML("[DESCR]", *text);
    const std::string que = EXTRQUEHTML(*text, 1);
    const std::string hint = EXTRTAGHTML("[HINT]", que);
    // The description, the first question and that question's hint must each name at least one of
    // the pictures by its bare file name.
    for (const std::string* block : {&descr, &que, &hint}) {
        int named = 0;
        for (const auto& f : files) {
            named += block->find("src=\"" + f + "\"") != std::string::npos;
        }
        EXPECT_GE(named, 1) << *block;
    }
    // TRANSHINT is expected to put the hint into a div of class "divh".
    EXPECT_NE(TRANSHINT(que).find("<div class=\"divh\""), std::string::npos);
}

// The LibreOffice kept running gives the very HTML and pictures of the one-shot run.
TEST_F(Conversion, ListenerGivesTheSameHtmlAsTheOneShotRun) {
    const auto office = START_WORD();
    ASSERT_TRUE(office.has_value());
    // Pairs the working HTML with a sorted list of "name:bytes" for each picture, so the order of
    // the directory listing does not affect the comparison.
    auto snapshot = [this] {
        std::vector<std::string> files;
        for (const auto& e : fs::directory_iterator(tmp_ / "tw.files")) {
            files.push_back(e.path().filename().string() + ":" + slurp(e.path()));
        }
        std::sort(files.begin(), files.end());
        return std::make_pair(slurp(tmp_ / "tw.html"), files);
    };
    ASSERT_TRUE(convert("pictures.docx").has_value());
    const auto oneShot = snapshot();

    OfficeListener listener;
    // The listener keeps one office instance running and receives the options from the one-shot
    // run. Conversions use it only when it is set in options.listener.
    ASSERT_TRUE(listener.start(*office, tmp_, OfficeOptions::defaults()));
    OfficeOptions options = OfficeOptions::defaults();
    options.listener = &listener;
    // Two conversions through the same running listener, each compared with the one-shot result,
    // so reuse of a warm instance is checked as well.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(convert("pictures.docx", options).has_value()) << listener.lastError();
        EXPECT_TRUE(listener.running() && listener.lastError().empty())
            << "converted by the listener: " << listener.lastError();
        const auto warm = snapshot();
        EXPECT_EQ(warm.first, oneShot.first);
        EXPECT_EQ(warm.second, oneShot.second);
    }
    listener.stop();
    EXPECT_FALSE(listener.running());
}

// The listener killed while it starts, while it converts and while it waits: its end is noticed at once, not at
// the time limit, and the next conversion has a listener again.
TEST_F(Conversion, AKilledListenerIsNoticedBeforeTheTimeLimit) {
    const auto office = START_WORD();
    ASSERT_TRUE(office.has_value());
    OfficeOptions options = OfficeOptions::defaults();
    options.timeLimitSeconds = 90;
    OfficeListener listener;
    ASSERT_TRUE(listener.start(*office, tmp_, options));
    const std::string doc = document("worked_example.docx", "worked_example.docx");
    ASSERT_TRUE(listener.convert(doc, tmp_ / "first.html")) << listener.lastError();

    using Clock = std::chrono::steady_clock;
    // The delays spread the kill over starting, converting and waiting. When no listener is
    // running, pid is 0 and the thread kills nothing.
    for (const int delayMs : {0, 20, 60, 120, 200, 300, 500, 800}) {
        // The pid is read before the thread starts, so each round kills the listener that the
        // coming convert call will use.
        const long long pid = listener.running() ? listener.listenerPid() : 0;
        std::thread killer([pid, delayMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            if (pid > 0) {
                ::kill(static_cast<pid_t>(pid), SIGKILL);
            }
        });
        const auto start = Clock::now();
        const bool converted = listener.convert(doc, tmp_ / ("killed" + std::to_string(delayMs) + ".html"));
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
        killer.join();
        // Started again and converted in the same call, far from the time limit.
        EXPECT_TRUE(converted) << delayMs << ": " << listener.lastError();
        // With a limit of 90 seconds the call must end within 45, so a death noticed only at the
        // time limit fails here.
        EXPECT_LT(seconds, options.timeLimitSeconds / 2) << delayMs << ": " << listener.lastError();
    }
    ASSERT_TRUE(listener.convert(doc, tmp_ / "last.html")) << listener.lastError();

    // Only the running listener and its helper are recorded as this process's groups, none of those that ended.
    auto recorded = [] {
        const auto& slots = kv::core::state().childGroups;
        return std::count_if(slots.begin(), slots.end(), [](const auto& s) { return s.load() != 0; });
    };
    EXPECT_EQ(recorded(), 2);
    listener.stop();
    EXPECT_EQ(recorded(), 0);
}

TEST_F(Conversion, WrappedGradingTextKeepsItsBlanks) {
    const auto text = convert("long_grading.docx");
    ASSERT_TRUE(text.has_value());
    const auto rule = readGradingRule(*text);
    ASSERT_TRUE(rule.ok()) << toUtf8(rule.error);
    // Trace: grades 0 to 5 have thresholds 90 - 10·i, that is 90, 80, … 40, and texts ending in i
    // + 1, and the seventh grade is the last one. The long texts wrap in the document, so each
    // must come back with its blanks.
    const auto grades = parseGradeList(rule.text());
    EXPECT_EQ(grades.mode, "BALL");
    ASSERT_EQ(grades.grades.size(), 7u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(toUtf8(grades.grades[i].text), "так себе, но всё же оценка номер " + std::to_string(i + 1));
        EXPECT_EQ(grades.grades[i].threshold, 90 - 10 * i);
    }
    EXPECT_EQ(toUtf8(grades.grades[6].text), "плохо");
}

TEST_F(Conversion, DocumentLockedByAnOpenOffice) {
    const std::string doc = document("worked_example.docx", "worked_example.docx");
    // A lock file named ".~lock.<name>#" beside the document makes WORDHTML refuse. The message
    // quotes the lock file's path, and no working HTML is written.
    std::ofstream(docs_ / ".~lock.worked_example.docx#") << ",user,host,13.12.2026 00:00,user;";
    EXPECT_FALSE(WORDHTML(doc, style_).has_value());
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_TRUE(dialogs_.messages[0].starts_with("Файл теста открыт другой программой.\r\nФайл блокировки "
                                                 "LibreOffice:\r\n" +
                                                 (docs_ / ".~lock.worked_example.docx#").string() + "\r\n"))
        << dialogs_.messages[0];
    EXPECT_FALSE(fs::exists(tmp_ / "tw.html"));

    dialogs_.messages.clear();
    // For a document that does not exist, only the first line of that message is expected, with no
    // lock details.
    EXPECT_FALSE(WORDHTML((docs_ / "missing.docx").string(), style_).has_value());
    EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"Файл теста открыт другой программой."});
}

// Replaces PATH for the life of the object.
class PathGuard {
public:
    // Remembers whether PATH was set at all, so the destructor can either restore the old value or
    // unset the variable.
    explicit PathGuard(const std::string& path) {
        const char* old = std::getenv("PATH");
        had_ = old != nullptr;
        old_ = had_ ? old : "";
        setenv("PATH", path.c_str(), 1);
    }
    ~PathGuard() {
        if (had_) {
            setenv("PATH", old_.c_str(), 1);
        } else {
            unsetenv("PATH");
        }
    }

private:
    bool had_ = false;
    std::string old_;
};

TEST_F(Conversion, NoOfficeInstalled) {
    fs::create_directories(root_ / "empty");
    PathGuard path((root_ / "empty").string());
    // Unlike defaults(), these options give no install folders, so with PATH pointing at an empty
    // folder no office program can be found.
    OfficeOptions options; // PATH only, no install folders
    EXPECT_FALSE(START_WORD(options).has_value());
    EXPECT_FALSE(convert("worked_example.docx", options).has_value());
    EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"Не могу подключить LibreOffice (soffice)."});
}

// A stand-in soffice: answers --version with $KV_FAKE_VERSION and otherwise behaves per $KV_FAKE_MODE.
class FakeOffice : public Conversion {
protected:
    void SetUp() override {
        Conversion::SetUp();
        bin_ = root_ / "bin";
        fs::create_directories(bin_);
        const fs::path script = bin_ / "soffice";
        // The script answers "--version" anywhere in its arguments by logging a line to
        // $KV_FAKE_ASKED and printing the version. Otherwise, "hang" starts a background sleep,
        // records its pid and waits for it; "fail" prints an error and exits 1; any other mode
        // exits 0 and prints nothing.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "for a in \"$@\"; do\n"
                                 "  [ \"$a\" = --version ] && { echo asked >> \"$KV_FAKE_ASKED\";"
                                 " echo \"LibreOffice $KV_FAKE_VERSION\"; exit 0; }\n"
                                 "done\n"
                                 "case \"$KV_FAKE_MODE\" in\n"
                                 "hang) sleep 300 & echo $! > \"$KV_FAKE_PIDFILE\"; wait ;;\n"
                                 "fail) echo 'Error: source file could not be loaded'; exit 1 ;;\n"
                                 "esac\n";
        // owner_all includes the execute bit, without which the script could not be run as
        // soffice.
        fs::permissions(script, fs::perms::owner_all);
        pidFile_ = root_ / "child.pid";
        setenv("KV_FAKE_PIDFILE", pidFile_.c_str(), 1);
        asked_ = root_ / "asked";
        setenv("KV_FAKE_ASKED", asked_.c_str(), 1);
        // The version learnt of an installation is kept in the cache folder: a private one for the stand-in.
        cache_ = root_ / "cache";
        setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
        // Only bin_ is searched, so this script is the program found. The one-second limit keeps
        // the hanging case short.
        options_.searchEnvironmentPath = false;
        options_.installFolders = {bin_.string()};
        options_.timeLimitSeconds = 1;
    }
    void TearDown() override {
        // Cleared so later tests do not inherit this fixture's settings.
        unsetenv("KV_FAKE_VERSION");
        unsetenv("KV_FAKE_MODE");
        unsetenv("KV_FAKE_PIDFILE");
        unsetenv("KV_FAKE_ASKED");
        unsetenv("XDG_CACHE_HOME");
        Conversion::TearDown();
    }
    // How often the stand-in was asked for its version.
    int timesAsked() const {
        const std::string lines = slurp(asked_);
        // The script appends one line per version query, so the line count is the number of
        // queries.
        return static_cast<int>(std::count(lines.begin(), lines.end(), '\n'));
    }
    fs::path bin_, pidFile_, asked_, cache_;
    OfficeOptions options_;
};

TEST_F(FakeOffice, FindsTheProgramInTheInstallFolders) {
    const auto office = START_WORD(options_);
    ASSERT_TRUE(office.has_value());
    EXPECT_EQ(office->program, (bin_ / "soffice").string());
}

TEST_F(FakeOffice, FailuresAreReported) {
    const struct {
        const char* version;
        const char* mode;
        const char* message;
    } cases[] = {
        {"6.4.7.2", "fail", "Необходима версия LibreOffice 7.0 и выше."},
        {"", "fail", "Не могу подключить LibreOffice (soffice)."},
        {"7.0.1", "fail", "LibreOffice не смог сохранить документ в HTML.\r\nError: source file could not be loaded\n"},
        {"24.2", "quiet", "LibreOffice не смог сохранить документ в HTML."},
    };
    for (const auto& c : cases) {
        setenv("KV_FAKE_VERSION", c.version, 1);
        setenv("KV_FAKE_MODE", c.mode, 1);
        // Clearing the cache forces each case to ask for the version again. "24.2" is expected to
        // pass the 7.0 minimum, so versions are not compared as plain text. The "quiet" mode exits
        // 0 without output, giving the message with no details.
        fs::remove_all(cache_); // each case stands for another installation
        dialogs_.messages.clear();
        EXPECT_FALSE(convert("worked_example.docx", options_).has_value()) << c.version;
        EXPECT_EQ(dialogs_.messages, std::vector<std::string>{c.message}) << c.version << " " << c.mode;
    }
}

TEST_F(FakeOffice, VersionIsAskedOncePerInstallation) {
    setenv("KV_FAKE_VERSION", "7.4.7.2", 1);
    setenv("KV_FAKE_MODE", "quiet", 1);
    // Three conversions, but the version is expected to be asked only once, because the result is
    // cached.
    for (int i = 0; i < 3; ++i) {
        convert("worked_example.docx", options_);
    }
    EXPECT_EQ(timesAsked(), 1);
    // An update of the installation (another program file) is asked again; an old one is refused then.
    std::ofstream(bin_ / "soffice", std::ios::app) << "# updated\n";
    setenv("KV_FAKE_VERSION", "6.0", 1);
    dialogs_.messages.clear();
    convert("worked_example.docx", options_);
    EXPECT_EQ(timesAsked(), 2);
    EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"Необходима версия LibreOffice 7.0 и выше."});
}

TEST_F(FakeOffice, HangingOfficeIsEndedAtTheTimeLimit) {
    setenv("KV_FAKE_VERSION", "7.4.7.2", 1);
    setenv("KV_FAKE_MODE", "hang", 1);
    EXPECT_FALSE(convert("worked_example.docx", options_).has_value());
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0], "LibreOffice не сохранил документ в HTML за 1 с, его работа прервана.");
    // The script recorded the pid of its background sleep. That process must be dead as well, so
    // ending the conversion at the time limit reaches the office's children and not only the
    // script.
    const int child = std::atoi(slurp(pidFile_).c_str());
    ASSERT_GT(child, 0);
    EXPECT_FALSE(processAlive(child)) << "the office's child process survived";
}

} // namespace
