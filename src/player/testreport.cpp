/*
 * Serves commands that load a test outside a run: printing its contents, checking it, and
 * outlining it for the analysis report. LoadedTest loads a file into its own scratch folder, with
 * the global paths saved by StateGuard and dialogs collected. LoadedStateGuard saves the
 * loaded-test fields of the global state, so testOutline and checkBuiltTest leave a running
 * program's test as it was. The commands read what loading left in the global state and write
 * UTF-8 converted from Windows-1251.
 */
#include "player/testreport.h"

#include "analysis/htmlreport.h"
#include "core/cp1251.h"
#include "core/datetime.h"
#include "core/dialogs.h"
#include "core/fileio.h"
#include "core/number.h"
#include "core/scratch.h"
#include "core/state.h"
#include "core/text.h"
#include "formats/archive.h"
#include "formats/resources.h"
#include "player/keycheck.h"
#include "player/loader.h"
#include "player/pagehtml.h"
#include "player/questionpage.h"
#include "protocol/answerstable.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <unordered_map>

namespace kv::player {

namespace {

// The parts of the global state the command changes, put back when it ends.
class StateGuard {
public:
    // The snapshot is taken at construction. Only PATHTMP, PATHAPP and PARTEST are restored, and
    // every other field the command changes stays changed.
    StateGuard() : saved_(core::state()) {}
    ~StateGuard() {
        auto& g = core::state();
        g.PATHTMP = saved_.PATHTMP;
        g.PATHAPP = saved_.PATHAPP;
        g.PARTEST = saved_.PARTEST;
    }
    StateGuard(const StateGuard&) = delete;
    StateGuard& operator=(const StateGuard&) = delete;

private:
    struct Saved {
        std::string PATHTMP, PATHAPP, PARTEST;
        explicit Saved(const core::GlobalState& g) : PATHTMP(g.PATHTMP), PATHAPP(g.PATHAPP), PARTEST(g.PARTEST) {}
    } saved_;
};

std::string u8(std::string_view cp1251) {
    return core::toUtf8(cp1251);
}

std::string quotedUtf8(std::string_view cp1251) {
    return '"' + u8(cp1251) + '"';
}

void printSections(std::ostream& out, std::string_view csection) {
    out << u8("Разделы:"_w) << "\n";
    // Fields are printed as written in CSECTION, without the range checks of parseSectionList.
    const int n = core::tokenCount(csection, "*");
    for (int i = 1; i <= n; ++i) {
        const std::string piece = core::tokenPick(csection, i, "*");
        auto field = [&](int k) { return core::tokenPick(piece, k, ":"); };
        out << "  " << u8(field(1)) << ": " << u8(field(2)) << u8("; вопросов "_w) << u8(field(3))
            << u8(", задавать "_w) << u8(field(4)) << u8(", минут "_w) << u8(field(5)) << "\n";
    }
}

void printSettings(std::ostream& out, const core::DbTable& sett) {
    out << u8("Настройки:"_w) << "\n";
    // Values come from record 0. N and F fields use the field's decimals, L fields print true or
    // false, and the rest are quoted with trailing blanks removed.
    for (const core::DbField& f : sett.fields()) {
        out << "  " << f.name << " = ";
        switch (f.type) {
        case 'N':
        case 'F':
            out << core::writeNumber(sett.getN(0, f.name), f.decimals);
            break;
        case 'L':
            out << (sett.getL(0, f.name) ? "true" : "false");
            break;
        default:
            out << quotedUtf8(core::rtrim(sett.getC(0, f.name)));
            break;
        }
        out << "\n";
    }
}

void printQuestions(std::ostream& out, const core::QuestionTable& test) {
    out << u8("Вопросы: "_w) << test.recordCount() << "\n";
    for (std::size_t i = 0; i < test.recordCount(); ++i) {
        const core::Question& q = test.record(i);
        out << "  Q_NUM=" << q.Q_NUM << " Q_SECT=" << q.Q_SECT << " Q_NUMSECT=" << q.Q_NUMSECT << " Q_BALL=" << q.Q_BALL
            << " A_TYPE=" << quotedUtf8(q.A_TYPE) << " A_TRUE=" << quotedUtf8(q.A_TRUE)
            << " F_WAVE=" << quotedUtf8(q.F_WAVE) << " F_PLAN=" << quotedUtf8(q.F_PLAN) << "\n";
    }
}

void printGrades(std::ostream& out, const core::GlobalState& g) {
    if (g.CPROCBALL.empty()) {
        out << u8("Оценка: нет"_w) << "\n";
        return;
    }
    out << u8("Оценка: "_w) << u8(g.CPROCBALL) << "\n";
    for (const auto& [threshold, text] : g.ARESULT) {
        // Whole thresholds are printed without decimals and others with two, so 3 and 3.5 differ
        // in form.
        out << "  " << core::writeNumber(threshold, threshold == std::floor(threshold) ? 0 : 2) << " = " << u8(text)
            << "\n";
    }
}

bool hasPackageExtension(std::string_view path) {
    // The extension is compared case-insensitively, so "test.pkd" counts.
    return path.size() >= 4 && core::upper(path.substr(path.size() - 4)) == ".PKD";
}

// A test loaded into a private scratch folder for a command; the folder is removed when it ends.
class LoadedTest {
public:
    // Members are built in declaration order. guard_ therefore takes its snapshot before the body
    // changes PATHTMP, PATHAPP and PARTEST, and dialogs_ exists before scope_ is given it. At
    // destruction the body removes the folder first, and guard_, the first member, restores the
    // paths last.
    explicit LoadedTest(const std::string& file) : scope_(dialogs_) {
        auto& g = core::state();
        folder_ = core::createScratchFolder(core::systemTempFolder());
        g.PATHTMP = folder_;
        g.PARTEST.clear();
        std::string home = core::folderOf(file);
        // Trailing separators are dropped, but one character is kept so that a root folder stays.
        // A file with no folder part uses the current directory.
        while (home.size() > 1 && home.back() == core::separator()) {
            home.pop_back();
        }
        g.PATHAPP = home.empty() ? core::fromFsPath(std::filesystem::current_path()) : home;
        setHtmlFragments();
        package_ = hasPackageExtension(file);
        if (folder_.empty()) {
            loaded_.message = "Не удаётся создать временную папку."_w;
        } else if (!package_ && !core::fileExists(file)) {
            loaded_.message = std::string("Отсутствует файл "_w) + core::pathText(file);
        } else {
            loaded_ = package_ ? READPACKAGE(file) : READTEST(file);
        }
        // A program's container file is the loader's copy in the scratch folder, kept for its media.
        archive_ = package_ || !loaded_.ok ? file : folder_ + std::string(kArchiveFile);
    }
    ~LoadedTest() {
        if (!folder_.empty()) {
            std::error_code ec;
            // The error_code form keeps a failed removal from throwing out of the destructor. The
            // failure is not reported.
            std::filesystem::remove_all(core::fsPath(folder_), ec);
        }
    }
    LoadedTest(const LoadedTest&) = delete;
    LoadedTest& operator=(const LoadedTest&) = delete;

    bool ok() const { return loaded_.ok; }
    bool package() const { return package_; }
    const LoadResult& result() const { return loaded_; }
    // The container file the test came from (for a program, a copy in the scratch folder).
    const std::string& archive() const { return archive_; }

    // Prints why the load failed: the messages of the loading routines, then the reason.
    void printFailure(std::ostream& out) const {
        for (const std::string& m : dialogs_.messages) {
            out << u8(m) << "\n";
        }
        if (!loaded_.message.empty()) {
            out << u8(loaded_.message) << "\n";
        }
    }

private:
    StateGuard guard_;
    // The messages the loading routines show are printed with the command's output.
    core::CollectingDialogs dialogs_;
    core::DialogsScope scope_;
    std::string folder_;
    std::string archive_;
    bool package_ = false;
    LoadResult loaded_;
};

} // namespace

int inspectCommand(const std::string& path, std::ostream& out) {
    auto& g = core::state();
    const LoadedTest loaded(path);
    if (!loaded.ok()) {
        loaded.printFailure(out);
        return 1;
    }
    out << u8("Тест: "_w) << u8(g.NAMETEST) << "\n";
    printSections(out, g.CSECTION);
    // Package files have no settings table to print.
    if (loaded.package()) {
        out << u8("Настройки: нет (файл .pkd)"_w) << "\n";
    } else {
        printSettings(out, g.SETT);
    }
    printQuestions(out, g.TEST);
    printGrades(out, g);
    out << u8("Файлы:"_w) << "\n";
    for (const std::string& name : loaded.result().media) {
        out << "  " << u8(name) << "\n";
    }
    return 0;
}

std::vector<std::string> checkLoadedTest(const std::string& archive, const std::vector<std::string>& media,
                                         const KeyCheck& keys) {
    auto& g = core::state();
    std::vector<std::string> lines;
    // Problems come in a fixed order: test name, sections, media, then whatever keys returns. An
    // empty result means none were found.
    const std::string nameProblem = testNameProblem(formats::FILEFROMARH(archive));
    if (!nameProblem.empty()) {
        lines.push_back(nameProblem);
    }
    for (std::string& line : sectionProblems(g.CSECTION)) {
        lines.push_back(std::move(line));
    }
    for (std::string& line : mediaProblems(media, g.TEST)) {
        lines.push_back(std::move(line));
    }
    for (std::string& line : keys()) {
        lines.push_back(std::move(line));
    }
    return lines;
}

namespace {

// The loaded test's part of the global state, put back when a check inside another program's run ends.
class LoadedStateGuard {
public:
    // The fields are copied, not moved, so the loaded test stays in place while the check loads
    // another file over it.
    LoadedStateGuard() {
        const auto& g = core::state();
        saved_.TEST = g.TEST;
        saved_.SETT = g.SETT;
        saved_.NAMETEST = g.NAMETEST;
        saved_.CSECTION = g.CSECTION;
        saved_.KOLQUEALL = g.KOLQUEALL;
        saved_.TEXTTEST = g.TEXTTEST;
        saved_.CPROCBALL = g.CPROCBALL;
        saved_.ARESULT = g.ARESULT;
        saved_.CZAGHTML = g.CZAGHTML;
        saved_.CHTMLHEAD = g.CHTMLHEAD;
        saved_.CHTMLBODY = g.CHTMLBODY;
        saved_.CHTMLEND = g.CHTMLEND;
        saved_.mediaArchive = g.mediaArchive;
        saved_.mediaEntries = g.mediaEntries;
    }
    ~LoadedStateGuard() {
        auto& g = core::state();
        g.TEST = std::move(saved_.TEST);
        g.SETT = std::move(saved_.SETT);
        g.NAMETEST = std::move(saved_.NAMETEST);
        g.CSECTION = std::move(saved_.CSECTION);
        g.KOLQUEALL = saved_.KOLQUEALL;
        g.TEXTTEST = std::move(saved_.TEXTTEST);
        g.CPROCBALL = std::move(saved_.CPROCBALL);
        g.ARESULT = std::move(saved_.ARESULT);
        g.CZAGHTML = std::move(saved_.CZAGHTML);
        g.CHTMLHEAD = std::move(saved_.CHTMLHEAD);
        g.CHTMLBODY = std::move(saved_.CHTMLBODY);
        g.CHTMLEND = std::move(saved_.CHTMLEND);
        g.mediaArchive = std::move(saved_.mediaArchive);
        g.mediaEntries = std::move(saved_.mediaEntries);
    }
    LoadedStateGuard(const LoadedStateGuard&) = delete;
    LoadedStateGuard& operator=(const LoadedStateGuard&) = delete;

private:
    struct {
        core::QuestionTable TEST;
        core::DbTable SETT;
        std::string NAMETEST, CSECTION;
        int KOLQUEALL = 0;
        std::string TEXTTEST, CPROCBALL;
        std::vector<std::pair<double, std::string>> ARESULT;
        std::string CZAGHTML, CHTMLHEAD, CHTMLBODY, CHTMLEND;
        std::string mediaArchive;
        std::unordered_map<std::string, core::GlobalState::MediaEntry> mediaEntries;
    } saved_;
};

} // namespace

namespace {

// The first words of a question's text, up to about 80 characters (Windows-1251).
std::string openingWords(std::string_view text) {
    std::string out;
    bool blank = false;
    for (const char c : text) {
        // Every byte up to ' ' is a blank. A run of them becomes one blank, and those at the start
        // and end are dropped.
        const bool space = static_cast<unsigned char>(c) <= ' ';
        if (space) {
            blank = !out.empty();
            continue;
        }
        if (blank) {
            // A new word starts only while the text is under 70 bytes, and text reaching 100 bytes
            // is cut there; both cases add the ellipsis. A 75-byte text followed by another word
            // ends after 75 bytes.
            if (out.size() >= 70) {
                return out + "…"_w;
            }
            out += ' ';
            blank = false;
        }
        out += c;
        if (out.size() >= 100) {
            return out + "…"_w;
        }
    }
    return out;
}

} // namespace

bool testOutline(const std::string& path, analysis::TestOutline& out, std::string& reason) {
    // keep is declared before loaded, so the test's state is put back after LoadedTest has removed
    // its folder and restored the paths.
    const LoadedStateGuard keep;
    const LoadedTest loaded(path);
    if (!loaded.ok()) {
        std::ostringstream why;
        loaded.printFailure(why);
        reason = why.str();
        while (!reason.empty() && reason.back() == '\n') {
            reason.pop_back();
        }
        return false;
    }
    const auto& g = core::state();
    out = {};
    out.name = u8(core::alltrim(g.NAMETEST));
    const int n = core::tokenCount(g.CSECTION, "*");
    for (int i = 1; i <= n; ++i) {
        const std::string piece = core::tokenPick(g.CSECTION, i, "*");
        // Sections are keyed by their number truncated to int. A later section with the same
        // number replaces the earlier name.
        out.sections[static_cast<int>(core::val(core::tokenPick(piece, 1, ":")))] =
            u8(core::alltrim(core::tokenPick(piece, 2, ":")));
    }
    for (std::size_t i = 0; i < g.TEST.recordCount(); ++i) {
        const core::Question& q = g.TEST.record(i);
        analysis::OutlineQuestion o;
        o.number = q.Q_NUM;
        o.section = q.Q_SECT;
        o.type = std::string(protocol::answerTypeWord(q.A_TYPE));
        o.key = u8(core::alltrim(q.A_TRUE));
        // The opening words go through the same chain as the stored question text: the cut HTML,
        // then the plain page text, then the question text with the hint removed.
        o.opening = u8(openingWords(questionText(pageText(questionHtml(g.TEXTTEST, q.Q_NUM))).text));
        out.questions.push_back(std::move(o));
    }
    return true;
}

std::string tableName(const std::string& path) {
    std::string name = std::filesystem::path(core::fsPath(path)).filename().string();
    // Only ".EXE" or ".PKD", in any case, is removed, and only when a name remains: "chem.exe"
    // gives "chem", and ".exe" stays as it is.
    if (name.size() > 4) {
        const std::string ending = core::upper(name.substr(name.size() - 4));
        if (ending == ".EXE" || ending == ".PKD") {
            name.resize(name.size() - 4);
        }
    }
    return name;
}

AnalysisReport analysisReport(const std::vector<std::string>& folders, const std::string& test, std::string table) {
    AnalysisReport out;
    analysis::ReportOptions options;
    for (const auto& f : folders) {
        options.folders.push_back(core::fsPath(f));
    }
    if (!test.empty()) {
        analysis::TestOutline outline;
        // A failed outline leaves its reason in summary, and ok stays false.
        if (!testOutline(test, outline, out.summary)) {
            return out;
        }
        options.outline = std::move(outline);
        if (table.empty()) {
            table = tableName(test);
        }
    }
    options.program = table;
    std::string error;
    const auto analysis = analysis::analyse(options, error);
    if (!analysis) {
        out.summary = error;
        return out;
    }
    out.html = analysis::reportHtml(*analysis, core::formatDate(core::today()) + " " + core::nowTime());
    out.summary = "Прогонов: " + std::to_string(analysis->runs.size()) +
                  ", вопросов: " + std::to_string(analysis->questions.size()) +
                  ", пропущено строк: " + std::to_string(analysis->problemCount);
    out.table = analysis->program;
    out.ok = true;
    return out;
}

std::string checkBuiltTest(const std::string& path, const KeyCheck& keys) {
    const LoadedStateGuard keep;
    std::vector<std::string> lines;
    {
        const LoadedTest loaded(path);
        if (!loaded.ok()) {
            return {};
        }
        lines = checkLoadedTest(loaded.archive(), loaded.result().media, keys);
    }
    if (lines.empty()) {
        return {};
    }
    std::string text = "Тест создан, но в нём есть вопросы, на которые участник не сможет ответить верно:"_w;
    for (const std::string& line : lines) {
        text += "\r\n" + line;
    }
    return text;
}

int checkCommand(const std::string& path, std::ostream& out, const KeyCheck& keys) {
    const LoadedTest loaded(path);
    if (!loaded.ok()) {
        loaded.printFailure(out);
        return 1;
    }
    const std::vector<std::string> lines = checkLoadedTest(loaded.archive(), loaded.result().media, keys);
    for (const std::string& line : lines) {
        out << u8(line) << "\n";
    }
    // The exit code is 1 both for a failed load and for any problem found.
    return lines.empty() ? 0 : 1;
}

} // namespace kv::player
