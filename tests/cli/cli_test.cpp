// kvarton-cli end to end: the built tool run in an empty folder, with the real LibreOffice for documents.

#include "authoring/documentlock.h"
#include "core/cp1251.h"
#include "formats/archive.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <string>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using kv::testsupport::slurp;

// Result of one run of the tool; status stays -1 when the run timed out or crashed.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
    // Searches standard output only.
    bool shows(const std::string& part) const { return out.find(part) != std::string::npos; }
};

// Resolves a path under the tests folder of the source tree named by KV_SOURCE_DIR.
std::string fixture(const std::string& relative) {
    return std::string(KV_SOURCE_DIR) + "/tests/" + relative;
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A root per process and test; work is the tool's current folder and tmp its temporary
        // one.
        root_ = fs::temp_directory_path() / ("kv_cli_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(work_ = root_ / "work");
        fs::create_directories(tmp_ = root_ / "tmp");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Runs the tool in the work folder with a temporary folder of its own.
    CliRun runCli(const std::vector<std::string>& args, const std::string& tool = KV_CLI) {
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(work_.string()));
        // Starts from the caller's environment and redirects TMPDIR, so scratchGone can inspect
        // whatever the tool leaves there.
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", QString::fromStdString(tmp_.string()));
        // The toolkit's runtime folder of a desktop session, which it makes under TMPDIR when there is none.
        fs::create_directories(root_ / "runtime");
        // Qt expects the runtime folder to be owner-only (mode 0700), so the permissions are
        // replaced rather than added to.
        fs::permissions(root_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString((root_ / "runtime").string()));
        process.setProcessEnvironment(env);
        QStringList list;
        for (const auto& a : args) {
            list << QString::fromStdString(a);
        }
        // tool defaults to the CLI but can be any program; the lock test passes unshare.
        process.start(QString::fromStdString(tool), list);
        CliRun run;
        // Allows 180000 ms, three minutes; on timeout the process is killed and the run comes back
        // with status -1 and no output.
        if (!process.waitForFinished(180000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        // A crash counts as -1, otherwise the exit code.
        run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput().toStdString();
        run.err = process.readAllStandardError().toStdString();
        return run;
    }

    // True when nothing is left in the tool's temporary folder but the empty shared scratch parent.
    bool scratchGone() const {
        // Any file, or any folder but tmp/kvts, makes it false; files inside kvts are visited too,
        // so kvts must be empty.
        for (const auto& e : fs::recursive_directory_iterator(tmp_)) {
            if (!(e.is_directory() && e.path() == tmp_ / "kvts")) {
                return false;
            }
        }
        return true;
    }

    std::string ready(const std::string& name) const { return (work_ / "READYTEST" / name).string(); }

    fs::path root_, work_, tmp_;
};

// Built at namespace scope from the source folder known at build time.
const std::string kDoc = fixture("fixtures/worked_example.docx");

TEST_F(CliTest, BuildsNumberedTestProgramsFromADocument) {
    const CliRun first = runCli({"build", kDoc});
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_TRUE(first.shows("Наименование: \"Sample test\"")) << "the summary is printed";
    // Standard output ends lines with plain LF, not the CRLF of the dialog text.
    EXPECT_TRUE(first.shows("Исполняемый тест создан!\n" + ready("worked_example_1") + "\n")) << first.out;
    const fs::path exe = ready("worked_example_1");
    ASSERT_TRUE(fs::is_regular_file(exe));
    EXPECT_NE(fs::status(exe).permissions() & fs::perms::owner_exec, fs::perms::none);
    // Settings and log go into the work folder, the tool's current folder.
    EXPECT_TRUE(fs::exists(work_ / "TPTL.dbf")) << "created from the defaults";
    EXPECT_TRUE(fs::exists(work_ / "testlog.txt"));
    EXPECT_FALSE(fs::exists(work_ / "merge"));
    EXPECT_TRUE(scratchGone());

    // "resources" prints name and type in columns; with no template there is no PROT entry.
    const CliRun listed = runCli({"resources", exe.string()});
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.out.find("TEST        IMG"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("TPTL        SETT"), std::string::npos) << listed.out;
    EXPECT_EQ(listed.out.find("PROT"), std::string::npos) << listed.out;

    const CliRun second = runCli({"build", kDoc});
    ASSERT_EQ(second.status, 0) << second.out;
    EXPECT_TRUE(fs::exists(ready("worked_example_2")));

    // The exported test file is the archive the program carries, byte for byte.
    ASSERT_EQ(runCli({"extract", exe.string(), "TEST", "IMG", "carried.pkd"}).status, 0);
    // --pkd writes a .pkd instead of a numbered program, so no _3 appears.
    const CliRun pkd = runCli({"build", kDoc, "--pkd"});
    ASSERT_EQ(pkd.status, 0) << pkd.out;
    EXPECT_TRUE(pkd.shows("Тест для Pelkorin-QZ создан!\n" + ready("worked_example.pkd"))) << pkd.out;
    // Byte for byte the TEST/IMG archive extracted from the first program.
    EXPECT_EQ(slurp(ready("worked_example.pkd")), slurp(work_ / "carried.pkd"));
    EXPECT_FALSE(fs::exists(ready("worked_example_3")));

    // That file says it was made by this program, so it is no sibling product's test.
    const CliRun refused = runCli({"build-pkd", ready("worked_example.pkd")});
    // build-pkd refuses this file with exit 1, leaving no merge file and no new program.
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.shows("Не файл теста Pelkorin-QZ (pkd)")) << refused.out;
    EXPECT_FALSE(fs::exists(work_ / "merge"));
    EXPECT_FALSE(fs::exists(ready("worked_example_3")));
}

TEST_F(CliTest, EmbedsAProtocolTemplateAndTakesUnknownNamesAsYes) {
    // [NOSUCH] is no known marker, so the build asks whether to go on.
    std::ofstream(work_ / "prot.rtf") << "{\\rtf1 [SURNAME] [NOSUCH]}";
    const CliRun run = runCli({"build", kDoc, "--template", "prot.rtf"});
    ASSERT_EQ(run.status, 0) << run.out;
    // The question is printed and taken as yes, so the build completes.
    EXPECT_TRUE(run.shows("Неизвестное обозначение NOSUCH\nПродолжить формирование документа?")) << run.out;
    const CliRun listed = runCli({"resources", ready("worked_example_1")});
    EXPECT_NE(listed.out.find("PROT        TDATA"), std::string::npos) << listed.out;
}

TEST_F(CliTest, DocumentWithValidationErrorsBuildsNothing) {
    const CliRun run = runCli({"build", fixture("cli/fixtures/invalid_question.docx")});
    // A failed build exits 1, unlike the 2 of a command-line error.
    EXPECT_EQ(run.status, 1);
    // The log follows, its path and its body in UTF-8.
    const std::string log = (work_ / "testlog.txt").string();
    // The output names the log and then prints its body.
    EXPECT_TRUE(run.shows("Тест не создан!\n\nЖурнал проверки: " + log + "\nKvarton-QZ v3.5")) << run.out;
    EXPECT_TRUE(run.shows("\nТест: Broken test\nФайл проекта: " + fixture("cli/fixtures/invalid_question.docx")))
        << run.out;
    EXPECT_TRUE(run.shows("    Вопрос N 2\n Ошибка!  Отсутствует секция [DETAIL]\n")) << run.out;
    // Standard output carries no CR, though the log on disk ends lines with CRLF, as the lock test
    // shows.
    EXPECT_EQ(run.out.find('\r'), std::string::npos);
    EXPECT_TRUE(fs::exists(work_ / "testlog.txt"));
    // READYTEST exists but stays empty.
    EXPECT_TRUE(fs::is_empty(work_ / "READYTEST"));
    EXPECT_FALSE(fs::exists(work_ / "merge"));
    EXPECT_TRUE(scratchGone());

    // Several documents in one call: each is built as if alone; one that fails makes the call fail.
    const CliRun both = runCli({"build", fixture("cli/fixtures/invalid_question.docx"), kDoc});
    EXPECT_EQ(both.status, 1);
    EXPECT_TRUE(both.shows("Тест не создан!")) << both.out;
    // The valid document is still built after the failing one.
    EXPECT_TRUE(both.shows("Исполняемый тест создан!\n" + ready("worked_example_1"))) << both.out;
    EXPECT_TRUE(scratchGone());
}

// LibreOffice's lock file beside the document: one left by a LibreOffice of this user here that no longer runs is
// passed over with a note; one of another computer holds the document, and the message names it.
TEST_F(CliTest, AStaleLockFileIsPassedOverAndAHeldOneNamed) {
    fs::copy_file(kDoc, work_ / "Физика.docx");
    const fs::path lock = work_ / ".~lock.Физика.docx#";
    // This machine's host name and the user's name go into the lock files below.
    struct utsname uts {};
    ASSERT_EQ(::uname(&uts), 0);
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);

    // Comma-separated fields put the user second and the host third; a host other than this one
    // means another computer holds the document.
    std::ofstream(lock) << "," << pw->pw_name << ",another-pc,13.12.2026 09:30,file:///home/someone;";
    const CliRun held = runCli({"build", "Физика.docx"});
    EXPECT_EQ(held.status, 1);
    // The message names the lock file, the user and the host, and nothing is built.
    EXPECT_TRUE(held.shows("Файл теста открыт другой программой.\nФайл блокировки LibreOffice:\n" + lock.string() +
                           "\nДокумент открыт пользователем " + pw->pw_name + " на компьютере another-pc"))
        << held.out;
    EXPECT_TRUE(fs::is_empty(work_ / "READYTEST"));

    // A LibreOffice this user runs elsewhere on the machine (another build, a test) would rightly hold the lock: the
    // tool runs where it sees only its own processes, when the system allows that.
    std::ofstream(lock) << "," << pw->pw_name << "," << uts.nodename << ",13.12.2026 09:30,file:///home/someone;";
    // Probes with true whether unshare can give a new PID namespace with its own /proc; if so the
    // build runs inside it, seeing only its own processes.
    const bool alone = runCli({"-pf", "--mount-proc", "true"}, "unshare").status == 0;
    const CliRun stale = alone ? runCli({"-pf", "--mount-proc", KV_CLI, "build", "Физика.docx"}, "unshare")
                               : runCli({"build", "Физика.docx"});
    // If the build still refused and a LibreOffice of this user is visible, the lock is rightly
    // held, so the test is skipped, not failed.
    if (stale.status != 0 && !kv::authoring::foreignOfficeProcesses().empty()) {
        GTEST_SKIP() << "a LibreOffice of this user runs here, so the lock is rightly respected";
    }
    ASSERT_EQ(stale.status, 0) << stale.out;
    const std::string note =
        "Устаревший файл блокировки LibreOffice пропущен (LibreOffice не запущен): " + lock.string();
    EXPECT_TRUE(stale.shows(note + "\n")) << stale.out;
    EXPECT_TRUE(stale.shows("Исполняемый тест создан!\n")) << stale.out;
    // The log holds the note as core::fromUtf8 gives it, ended by CRLF.
    EXPECT_NE(slurp(work_ / "testlog.txt").find(kv::core::fromUtf8(note) + "\r\n"), std::string::npos)
        << "the note is in the log as well";
    EXPECT_TRUE(fs::exists(lock)) << "LibreOffice's file is left where it is";
}

TEST_F(CliTest, SiblingTestFileBuildsAProgramCarryingItUnchanged) {
    const std::string pkd = (work_ / "Algebra.pkd").string();
    // The archive comment names the sibling product, so build-pkd accepts it.
    kv::formats::CREATEARHFILE(pkd, {kv::formats::memoryItem("testd", "1|1|1|1| |1|")}, false,
                               std::string_view("Algebra:Pelkorin-QZ"));
    const CliRun run = runCli({"build-pkd", "Algebra.pkd"});
    ASSERT_EQ(run.status, 0) << run.out;
    // Lowercase "test" and "img" still find the TEST/IMG resource.
    ASSERT_EQ(runCli({"extract", ready("Algebra_1"), "test", "img", "back.pkd"}).status, 0);
    EXPECT_EQ(slurp(work_ / "back.pkd"), slurp(pkd));

    const CliRun list = runCli({"pkd-list", "Algebra.pkd"});
    EXPECT_EQ(list.status, 0);
    // pkd-list prints the archive comment and then each entry name.
    EXPECT_TRUE(list.shows("Комментарий: Algebra:Pelkorin-QZ\ntestd")) << list.out;
}

TEST_F(CliTest, ExtractionKeepsEntriesInsideTheFolder) {
    const std::string pkd = (work_ / "evil.pkd").string();
    // The second entry's name climbs out of the target folder.
    kv::formats::CREATEARHFILE(
        pkd, {kv::formats::memoryItem("good", "fine"), kv::formats::memoryItem("../escaped", "bad")}, false);
    const CliRun run = runCli({"pkd-extract", "evil.pkd", "out"});
    // One refused entry makes the run exit 1, yet good entries are still written and the refused
    // name is printed.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(slurp(work_ / "out" / "good"), "fine");
    EXPECT_FALSE(fs::exists(work_ / "escaped"));
    EXPECT_TRUE(run.shows("../escaped")) << run.out;
}

// The tool and its program, the work folder, the document and the temp folder are named with "é", Cyrillic
// letters and blanks: the test is built from the document and loads like any other.
TEST_F(CliTest, FoldersAndFilesOfAnyNameBuildAndRun) {
    // Tool and program are copied together into a folder with blanks and non-ASCII letters.
    const fs::path bin = root_ / "café Тест" / "программы é";
    fs::create_directories(bin);
    fs::copy_file(KV_CLI, bin / "kvarton-cli");
    fs::copy_file(KV_PROGRAM, bin / "Kvarton");
    // Reassigning work_ and tmp_ moves runCli's current and temporary folders to these names.
    work_ = root_ / "café Тест" / "работа é";
    tmp_ = root_ / "временная é";
    fs::create_directories(work_);
    fs::create_directories(tmp_);
    fs::copy_file(kDoc, work_ / "Тест é.docx");

    const CliRun built = runCli({"build", "Тест é.docx"}, (bin / "kvarton-cli").string());
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    EXPECT_TRUE(built.shows("Исполняемый тест создан!\n")) << built.out;
    // The output name is the document's stem plus _1.
    const fs::path exe = work_ / "READYTEST" / "Тест é_1";
    ASSERT_TRUE(fs::is_regular_file(exe));
    EXPECT_TRUE(scratchGone());

    const CliRun inspected = runCli({"inspect", exe.string()}, (bin / "kvarton-cli").string());
    EXPECT_EQ(inspected.status, 0) << inspected.out;
    EXPECT_TRUE(inspected.shows("Тест: Sample test")) << inspected.out;
}

TEST_F(CliTest, ExtractionCountsTheFilesWritten) {
    // Two entries of one name give one file.
    const std::string pkd = (work_ / "twice.pkd").string();
    // "a.wav" twice: the second overwrites the first, so two files are written and counted.
    kv::formats::CREATEARHFILE(pkd,
                               {kv::formats::memoryItem("a.wav", "1"), kv::formats::memoryItem("a.wav", "2"),
                                kv::formats::memoryItem("b.png", "3")},
                               false);
    const CliRun run = runCli({"pkd-extract", "twice.pkd", "out"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(run.shows("Извлечено файлов: 2")) << run.out;
    EXPECT_EQ(std::distance(fs::directory_iterator(work_ / "out"), fs::directory_iterator()), 2);
}

TEST_F(CliTest, ReportOfAProtocolFolder) {
    // The UTF-8 byte order mark comes first, then the heading row; rows end in CRLF.
    const std::string heading = "\xEF\xBB\xBF"
                                "Ключ прогона;Дата;Группа;Фамилия Имя Отчество;Тест;Раздел;Название раздела;Вопрос;"
                                "Тип ответа;Результат;Попыток;Секунд;Подсказка;Баллов за вопрос;Баллов получено;"
                                "Ответ\r\n";
    fs::create_directories(work_ / "DOCUM");
    // Two good rows and one malformed line: the good ones count as runs, the bad one as skipped.
    std::ofstream(work_ / "DOCUM" / "Physics_1-answers.csv", std::ios::binary)
        << heading << "k1;13.12.2026;7А;Иванов;Физика;1;Механика;1;текст;верно;1;10;нет;1;1;ОМ\r\n"
        << "k2;13.12.2026;7А;Петров;Физика;1;Механика;1;текст;неверно;1;10;нет;1;0;ВОЛЬТ\r\n"
        << "broken\r\n";
    // The program's folder stands for its DOCUM; the report goes to <test>-анализ.html in the current folder.
    const CliRun run = runCli({"report", "."});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(run.shows("Прогонов: 2, вопросов: 1, пропущено строк: 1")) << run.out;
    // The report is named by the table's stem, Physics_1, plus "-анализ.html".
    EXPECT_TRUE(run.shows("Отчёт записан: " + (work_ / "Physics_1-анализ.html").string())) << run.out;
    EXPECT_NE(slurp(work_ / "Physics_1-анализ.html").find("Анализ теста «Физика»"), std::string::npos);

    // A table name without its program; a program that is not there; two tests in the folder.
    EXPECT_EQ(runCli({"report", "DOCUM", "--test", "Physics_1", "-o", "r.html"}).status, 0);
    EXPECT_TRUE(fs::exists(work_ / "r.html"));
    // A --test naming an absent file fails with exit 1.
    const CliRun missing = runCli({"report", "DOCUM", "--test", "Physics_1.exe"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.shows("Файл не найден")) << missing.out;
    // A second table leaves the test unclear; the message lists both names and asks for --test.
    std::ofstream(work_ / "DOCUM" / "Chemistry_1.csv") << "x\r\n";
    const CliRun two = runCli({"report", "DOCUM"});
    EXPECT_EQ(two.status, 1);
    EXPECT_TRUE(two.shows("Chemistry_1 Physics_1; укажите тест (--test)")) << two.out;
}

TEST_F(CliTest, CommandLineErrorsAndHelp) {
    // Each is a usage error: missing or extra arguments, an unknown command or option, an option
    // without its value or given twice.
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"frobnicate"},
        {"build"},
        {"build-pkd", "a.pkd", "b.pkd"},
        {"build", "a.docx", "--bogus"},
        {"build", "a.docx", "--template"},
        {"build-pkd", "a.pkd", "--pkd"},
        {"resources"},
        {"extract", "a", "b", "c"},
        {"pkd-extract", "a"},
        {"inspect", "a", "b"},
        {"report"},
        {"report", "DOCUM", "--test"},
        {"report", "DOCUM", "-o", "a.html", "-o", "b.html"},
        {"report", "DOCUM", "--bogus"},
    };
    for (const auto& args : wrong) {
        const CliRun run = runCli(args);
        // Usage errors exit 2 and write to standard error.
        EXPECT_EQ(run.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_FALSE(run.err.empty());
    }
    // --help exits 0 and names every command and build option.
    const CliRun help = runCli({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"build ", "--pkd", "--one-shot", "--template", "build-pkd", "resources", "extract",
                                "pkd-list", "pkd-extract", "inspect", "report"}) {
        EXPECT_TRUE(help.shows(command)) << command;
    }
    // A missing document is the build's own message, not a command-line error.
    const CliRun missing = runCli({"build", "none.docx"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.shows("Отсутствует файл теста.")) << missing.out;
}

} // namespace

namespace {

// The check of a built test: every trap of the trap document is reported by its question number, on a program
// as on its ".pkd"; the sample document and the other fixture documents pass clean.
TEST_F(CliTest, CheckReportsTheKeysNoCandidateCanAnswer) {
    // Documents expected to check clean; each is built into a .pkd in the same call as the trap
    // document.
    const std::vector<std::string> clean = {std::string(KV_SOURCE_DIR) + "/examples/sample.docx",
                                            fixture("fixtures/worked_example.docx"),
                                            fixture("fixtures/split_tag.docx"),
                                            fixture("fixtures/broken_tag.docx"),
                                            fixture("fixtures/entities.docx"),
                                            fixture("fixtures/pictures.docx"),
                                            fixture("fixtures/long_grading.docx")};
    // --pkd comes before the documents and applies to all of them.
    std::vector<std::string> args = {"build", "--pkd", fixture("fixtures/key_traps.docx")};
    args.insert(args.end(), clean.begin(), clean.end());
    // The build keeps the test and warns once, for the trap document only.
    const CliRun built = runCli(args);
    ASSERT_EQ(built.status, 0) << built.out;
    const std::string warning = "Тест создан, но в нём есть вопросы, на которые участник не сможет ответить верно:\n";
    const auto warned = built.out.find(warning);
    EXPECT_NE(warned, std::string::npos) << built.out;
    // Searching again past the first hit proves the warning appears once.
    EXPECT_EQ(built.out.find(warning, warned + 1), std::string::npos) << built.out;
    // The warning follows the trap document's .pkd success line: the test is kept, then warned
    // about.
    EXPECT_LT(built.out.find("Тест для Pelkorin-QZ создан!\n" + ready("key_traps.pkd")), warned);
    // A program build of the same document warns as well, its first finding being the test name.
    const CliRun program = runCli({"build", fixture("fixtures/key_traps.docx")});
    ASSERT_EQ(program.status, 0);
    EXPECT_TRUE(program.shows(warning + "Название теста «Ловушки: ключи»")) << program.out;

    // Both the .pkd and the program built from the trap document are checked.
    for (const std::string& traps : {ready("key_traps.pkd"), ready("key_traps_1")}) {
        SCOPED_TRACE(traps);
        const CliRun check = runCli({"check", traps});
        // Exit 1 when any finding is reported.
        EXPECT_EQ(check.status, 1);
        const std::vector<std::string> expected = {
            "Название теста «Ловушки: ключи» содержит «:»: участник увидит только «Ловушки».",
            "Файл «trap_sound.wav» не является файлом «.wav»",
            "Вопрос 6: зона «30 20 20 20» выходит за рисунок «trap_plan.png» размером 40x30.",
            "Вопрос 1 «Сколько будет 4,9 + 4,9?»: число «9,8» нельзя ввести в поле с маской 9999 (вводится «98»).",
            "Вопрос 2 «Назовите число от 5 до 100.»: число «100» нельзя ввести в поле с маской 99",
            "Вопрос 3 «Небо зелёное?»: номер верного элемента в ключе «7=Да,Нет» не указывает ни на один элемент",
            "Вопрос 4 «Сколько будет Z1 + Z2?»: в варианте 2 нет значения для Z2.",
            "Вопрос 5 «Сопоставьте столицы и страны.»: символ «,» ключа «2,1,3» не появляется на метке 2.",
        };
        // Each search starts where the previous line was found, so the lines must come in this
        // order; a missing line leaves the start where it was.
        std::size_t at = 0;
        for (const std::string& line : expected) {
            const auto found = check.out.find(line, at);
            EXPECT_NE(found, std::string::npos) << line << "\n" << check.out;
            at = found == std::string::npos ? at : found;
        }
        // Questions 7 to 9 of the trap document are sound and must not be named.
        for (const char* passing : {"Вопрос 7", "Вопрос 8", "Вопрос 9"}) {
            EXPECT_EQ(check.out.find(passing), std::string::npos) << "sound questions pass\n" << check.out;
        }
    }
    for (const std::string& doc : clean) {
        // Each clean document's .pkd sits in READYTEST under its stem.
        const std::string pkd = ready(fs::path(doc).stem().string() + ".pkd");
        const CliRun check = runCli({"check", pkd});
        // A clean test exits 0 and prints nothing.
        EXPECT_EQ(check.status, 0) << pkd << "\n" << check.out;
        EXPECT_EQ(check.out, "") << pkd;
    }
    // No build or check leaves scratch files behind.
    EXPECT_TRUE(scratchGone());
}

} // namespace
