/*
 * Turns the command words of kvarton-cli into calls of the builders, the resource and archive
 * readers, the key check and the analysis report, and maps each outcome to one of the three exit
 * statuses. run picks the command by its first word. build, build-pkd and report parse their own
 * options, while the commands with a fixed number of words are checked against a table and have
 * their words converted before their handler runs. A build goes through BuildSession, which fills
 * the shared global state and removes the scratch folder when it is destroyed, so it must be
 * opened before any authoring call and outlive all of them.
 */
#include "app/cli/clicommands.h"

#include "app/startup.h"
#include "authoring/authoringsettings.h"
#include "authoring/builder.h"
#include "authoring/createfromdoc.h"
#include "authoring/office.h"
#include "authoring/officelistener.h"
#include "authoring/summary.h"
#include "core/atomicfile.h"
#include "core/cp1251.h"
#include "core/dbtable.h"
#include "core/dialogs.h"
#include "core/fileio.h"
#include "core/scratch.h"
#include "core/state.h"
#include "formats/archive.h"
#include "formats/resources.h"
#include "player/testreport.h"
#include "player/ui/entrycheck.h"

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <system_error>

namespace kv::app::cli {

namespace {

namespace fs = std::filesystem;

// Prints the reason on standard error, followed by a pointer to the help, and returns kWrongUsage
// so that callers can return its result directly.
int wrongUsage(const std::string& what) {
    std::cerr << "kvarton-cli: " << what << "\n"
              << "Справка: kvarton-cli --help\n";
    return kWrongUsage;
}

// One message block, as the window would show it.
void say(std::string_view cp1251) {
    core::MSGMY(cp1251);
}

// Control characters of a name read from a file are shown as "?", so that they cannot drive the terminal.
std::string printableText(std::string_view cp1251) {
    // Only bytes 0 to 31 and 127 are replaced. Bytes from 128 up, which hold the Cyrillic letters
    // of Windows-1251, are kept.
    std::string out(cp1251);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 32 || c == 127) {
            c = '?';
        }
    }
    return out;
}

// The same, in UTF-8 for printing directly.
std::string printable(std::string_view cp1251) {
    return core::toUtf8(printableText(cp1251));
}

// A command-line word as a Windows-1251 text; nothing when the code page cannot hold it.
std::optional<std::string> cpWord(const std::string& utf8) {
    // The word is converted to Windows-1251 and back. If the round trip differs, some character
    // had no Windows-1251 form and was lost, so the word is refused rather than passed on changed.
    std::string cp = core::fromUtf8(utf8);
    if (core::toUtf8(cp) != utf8) {
        return std::nullopt;
    }
    return cp;
}

// A file named on the command line, made absolute against the current folder. It stays in the platform's own
// form: any name the file system holds is accepted.
std::string argPath(const std::string& word) {
    // An empty word is returned as it is, so that the caller can refuse it as empty instead of
    // taking it for the current folder.
    if (word.empty()) {
        return word;
    }
    std::error_code ec;
    const fs::path abs = fs::absolute(core::fsPath(word), ec);
    // If making the path absolute fails, the word is kept unchanged. Otherwise lexically_normal
    // drops "." and "x/.." parts without touching the disk: "docs/../t.docx" run from /home/u
    // becomes /home/u/t.docx.
    return ec ? word : core::fromFsPath(abs.lexically_normal());
}

// The state the authoring window sets up, for one build from the current folder, with a private scratch
// folder that is removed, with everything the converter left in it, when the build ends.
class BuildSession {
public:
    BuildSession() = default;
    BuildSession(const BuildSession&) = delete;
    BuildSession& operator=(const BuildSession&) = delete;
    ~BuildSession() {
        office_.reset(); // its temporary files are in the scratch folder
        if (!scratch_.empty()) {
            std::error_code ec;
            fs::remove_all(core::fsPath(scratch_), ec);
            // The termination-signal thread in main reads PATHTMP to find the folder to remove.
            // Once the field is cleared, that thread has no folder left to remove.
            core::state().PATHTMP.clear();
        }
    }

    // False after a message when the build cannot start. needProgram: the build copies the Kvarton program.
    bool open(bool needProgram) {
        // Each step needs the one before it: the current folder becomes PATHAPP, the new scratch
        // folder becomes PATHTMP, and READYTEST is made under PATHAPP. On a failure the step
        // prints its message and returns false. A scratch folder that was already made is still
        // removed by the destructor, because scratch_ is already set.
        core::GlobalState& g = core::state();
        const char sep = core::separator();
        std::error_code ec;
        const fs::path current = fs::current_path(ec);
        if (ec) {
            say("Не удалось определить текущую папку"_w);
            return false;
        }
        g.PATHAPP = core::fromFsPath(current);
        scratch_ = core::createScratchFolder(core::systemTempFolder());
        if (scratch_.empty()) {
            say("Не удалось создать временную папку"_w);
            return false;
        }
        // PATHTMP is set right after the folder is created, so that an end signal arriving during
        // the rest of the build can find the folder and remove it.
        g.PATHTMP = scratch_;
        g.PATHRESULT = g.PATHAPP + sep + "READYTEST" + sep;
        // The error code is not checked here. dirExists decides instead, and it also accepts a
        // READYTEST folder left by an earlier build in the same folder.
        fs::create_directories(core::fsPath(g.PATHRESULT), ec);
        if (!core::dirExists(g.PATHRESULT)) {
            say("Не удалось создать папку готовых тестов"_w + "\r\n" + core::pathText(g.PATHRESULT));
            return false;
        }
        g.CFILEZIP = g.PATHTMP + "merge"; // private to this build
        g.projectFolder = g.PATHAPP + sep;
        // The test is a copy of the Kvarton program that lies beside this tool.
        g.programFile = core::folderOf(formats::runningProgramPath()) + "Kvarton" + std::string(core::exeSuffix());
        // With --pkd the caller passes false, so a missing program does not stop a build that
        // writes only a .pkd file.
        if (needProgram && !core::fileExists(g.programFile)) {
            say("Не найдена программа Kvarton, из которой делается тест:"_w + "\r\n" + core::pathText(g.programFile));
            return false;
        }
        return authoring::openAuthoringSettings();
    }

    // Starts a LibreOffice listener for the documents of this session (in the background); null when it cannot
    // run here, and the conversions are then one-shot runs.
    authoring::OfficeListener* startOffice() {
        const auto office = authoring::START_WORD();
        if (!office) {
            return nullptr;
        }
        office_ = std::make_unique<authoring::OfficeListener>();
        // If the listener cannot start, it is dropped and null is returned. The caller then treats
        // this the same as having no office at all.
        if (!office_->start(*office, core::fsPath(scratch_), authoring::OfficeOptions::defaults())) {
            office_.reset();
        }
        return office_.get();
    }

private:
    // Empty until open creates the folder. The destructor removes the folder only when this path
    // is non-empty.
    std::string scratch_;
    // Owned here so that one listener serves every document of the build and ends before the
    // scratch folder is removed.
    std::unique_ptr<authoring::OfficeListener> office_;
};

// The builder's settings step of the tool: the stored settings are used as they are.
void keepStoredSettings(core::DbTable& sett, bool templatePresent) {
    // Only P_ISET is written, set to whether a protocol template was given. Every other stored
    // setting is left as it was read.
    sett.setL(0, "P_ISET", templatePresent);
}

// After a build: the questions of the built test that no candidate can answer right, as a warning; the test
// stays as built.
void warnOfFailingQuestions(const std::string& builtFile) {
    // An empty text from checkBuiltTest means there is nothing to warn about.
    const std::string warning = player::ui::checkBuiltTest(builtFile);
    if (!warning.empty()) {
        say(warning);
    }
}

// The validation log after a test that was not built: its path, then its body (Windows-1251 on disk, printed in
// UTF-8), with control characters other than line breaks and tabs shown as "?".
void printLog(const std::string& logPath) {
    // A log that cannot be read is printed as its path followed by empty text.
    std::string body = core::readFile(logPath).value_or(std::string());
    std::string text;
    text.reserve(body.size());
    for (const char c : body) {
        // Dropping carriage returns turns CRLF lines into LF lines. With the trimming below,
        // "a\r\nb\r\n" is printed as "a\nb".
        if (c == '\r') {
            continue;
        }
        text += (static_cast<unsigned char>(c) < 32 && c != '\n' && c != '\t') || c == 127 ? '?' : c;
    }
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    say("Журнал проверки:"_w + " " + core::pathText(logPath) + "\r\n" + text);
}

// Options shared by build and build-pkd. The sources are absolute paths in the order they were
// given, and protocolTemplate stays empty when no template is named.
struct BuildArgs {
    std::vector<std::string> sources;
    std::string protocolTemplate;
    bool pkd = false;
    bool oneShot = false; // no LibreOffice kept running: one run of its own per document
};

// Parses "SOURCE [--template FILE]" and, when allowMany, "--pkd" and further sources. An error text on a wrong
// command line.
std::optional<std::string> parseBuildArgs(const std::vector<std::string>& args, bool allowMany, BuildArgs& out) {
    // A separate flag is kept because "--template=" yields an empty path. Testing
    // protocolTemplate.empty() would then miss a second --template.
    bool haveTemplate = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // --pkd and --one-shot are recognised only when allowMany is set. For build-pkd they fall
        // through to the "--" branch and are reported as unknown.
        if (a == "--pkd" && allowMany) {
            out.pkd = true;
        } else if (a == "--one-shot" && allowMany) {
            out.oneShot = true;
        } else if (a == "--template" || a.starts_with("--template=")) {
            std::string value;
            if (a == "--template") {
                if (i + 1 >= args.size()) {
                    return "после --template нужен файл протокола (rtf)";
                }
                // The word after --template is always consumed as its value, even when it begins
                // with "--".
                value = args[++i];
            } else {
                // "--template=x.rtf" gives "x.rtf".
                value = a.substr(std::string_view("--template=").size());
            }
            if (haveTemplate) {
                return "--template указан дважды";
            }
            out.protocolTemplate = argPath(value);
            haveTemplate = true;
        } else if (a.starts_with("--")) {
            return "неизвестный параметр " + a + " команды " + args[0];
        } else if (out.sources.empty() || allowMany) {
            // build-pkd accepts a single source, so a second plain word there goes to the error
            // below.
            out.sources.push_back(argPath(a));
        } else {
            return "лишний аргумент " + a + " команды " + args[0];
        }
    }
    if (out.sources.empty()) {
        return "команде " + args[0] + " нужен файл теста";
    }
    return std::nullopt;
}

int buildCommand(const std::vector<std::string>& args) {
    BuildArgs parsed;
    if (auto error = parseBuildArgs(args, true, parsed)) {
        return wrongUsage(*error);
    }
    BuildSession session;
    // A .pkd export does not copy the Kvarton program, so the program is required only without
    // --pkd.
    if (!session.open(!parsed.pkd)) {
        return kFailed;
    }
    authoring::AuthoringHooks hooks;
    // The summary is printed and the lambda returns true. The help text describes this as taking
    // the summary as confirmed.
    hooks.presentSummary = [](const authoring::ProjectSummary& summary) {
        say(authoring::summaryText(summary));
        return true;
    };
    hooks.fillSettings = keepStoredSettings;
    hooks.protocolTemplate = parsed.protocolTemplate;
    hooks.exportPkd = parsed.pkd;
    // With --one-shot no listener is started, and the null hook makes every document a one-shot
    // conversion.
    hooks.office = parsed.oneShot ? nullptr : session.startOffice();
    hooks.built = warnOfFailingQuestions;
    // The log is printed only for a test that was not built.
    hooks.showLog = [](const std::string& logPath, bool testBuilt) {
        if (!testBuilt) {
            printLog(logPath);
        }
    };
    hooks.note = [](const std::string& line) { say(line); };
    core::state().CFILEPROT = parsed.protocolTemplate;
    // Each document is built as if it were alone; one LibreOffice converts them all.
    bool all = true;
    for (const auto& source : parsed.sources) {
        core::state().CFILETEST = source; // the validation log names it
        // The call comes before "&& all" so that it runs for every document even after an earlier
        // one has failed. Writing "all && ..." would skip the remaining documents. Any single
        // failure makes the result kFailed.
        all = authoring::CREATEFROMDOC(source, hooks) && all;
        // Called after each document, whether or not that document was built.
        authoring::ERASETMP();
    }
    return all ? kDone : kFailed;
}

int buildPkdCommand(const std::vector<std::string>& args) {
    BuildArgs parsed;
    if (auto error = parseBuildArgs(args, false, parsed)) {
        return wrongUsage(*error);
    }
    BuildSession session;
    if (!session.open(true)) {
        return kFailed;
    }
    // Only one source is possible here; parseBuildArgs has already refused any more.
    core::state().CFILETEST = parsed.sources.front();
    core::state().CFILEPROT = parsed.protocolTemplate;
    const bool built = authoring::CREATEFROMMT(
        parsed.sources.front(), {parsed.protocolTemplate, keepStoredSettings, {}, warnOfFailingQuestions});
    return built ? kDone : kFailed;
}

// Checks that a file named on the command line is there; prints why not.
bool existingFile(const std::string& path) {
    if (core::fileExists(path)) {
        return true;
    }
    say("Файл не найден:"_w + " " + core::pathText(path));
    return false;
}

int resourcesCommand(const std::string& program) {
    if (!existingFile(program)) {
        return kFailed;
    }
    // A missing list means the file could not be read. An empty list is still a success and is
    // reported as having no added resources.
    const auto list = formats::listResources(program);
    if (!list) {
        say("Не удалось прочитать файл:"_w + " " + core::pathText(program));
        return kFailed;
    }
    if (list->empty()) {
        say("В файле нет добавленных ресурсов"_w);
        return kDone;
    }
    std::cout << std::left << std::setw(12) << "NAME" << std::setw(12) << "TYPE" << std::setw(6) << "LANG"
              << "SIZE\n";
    for (const auto& res : *list) {
        // Names and types come from the program file, so their control characters are masked
        // before printing.
        std::cout << std::left << std::setw(12) << printable(res.name) << std::setw(12) << printable(res.type)
                  << std::setw(6) << res.language << res.size << "\n";
    }
    return kDone;
}

int extractCommand(const std::string& program, const std::string& name, const std::string& type,
                   const std::string& file) {
    if (!existingFile(program)) {
        return kFailed;
    }
    // name and type are the Windows-1251 words produced by cpWord in run, giving for example
    // "TEST/IMG" in the message.
    const std::string what = name + "/" + type;
    // Each known status of RESTOFILE gets its own message. Statuses 3 and 5, and any other value,
    // fall to the default message and to kFailed.
    switch (formats::RESTOFILE(program, name, type, file)) {
    case 0:
        say("Ресурс"_w + " " + what + " " + "записан в файл"_w + " " + core::pathText(file));
        return kDone;
    case 1:
        say("Не удалось прочитать файл:"_w + " " + core::pathText(program));
        return kFailed;
    case 2:
        say("В файле нет ресурса"_w + " " + what);
        return kFailed;
    case 4:
        say("Ресурс"_w + " " + what + " " + "пуст"_w);
        return kFailed;
    case 6:
    case 7:
        say("Не удалось записать файл"_w + " " + core::pathText(file));
        return kFailed;
    default:
        say("Не удалось прочитать ресурс"_w + " " + what);
        return kFailed;
    }
}

// The entry table of a container file, the comment first; empty after a message when it is not one.
std::vector<formats::ArhEntry> archiveEntries(const std::string& path) {
    if (!existingFile(path)) {
        return {};
    }
    std::ifstream file(core::fsPath(path), std::ios::binary);
    std::error_code ec;
    // If the file cannot be opened or its size cannot be read, the entries stay empty and the same
    // message is printed as for a file that is not an archive.
    const auto size = fs::file_size(core::fsPath(path), ec);
    std::vector<formats::ArhEntry> entries;
    if (file && !ec) {
        entries = formats::READDESCRARH(file, size);
    }
    if (entries.empty()) {
        say("Не файл архива теста:"_w + " " + core::pathText(path));
    }
    return entries;
}

int pkdListCommand(const std::string& path) {
    const auto entries = archiveEntries(path);
    if (entries.empty()) {
        return kFailed;
    }
    // The comment is read by FILEFROMARH with only a path. The loop starts at 1 to skip entry 0,
    // which is the comment.
    std::cout << "Комментарий: " << printable(formats::FILEFROMARH(path)) << "\n";
    for (std::size_t i = 1; i < entries.size(); ++i) {
        std::cout << std::left << std::setw(32) << printable(entries[i].name) << entries[i].size << "\n";
    }
    return kDone;
}

int pkdExtractCommand(const std::string& path, const std::string& folder) {
    const auto entries = archiveEntries(path);
    if (entries.empty()) {
        return kFailed;
    }
    std::error_code ec;
    // The error code is ignored. dirExists decides, and it also accepts a folder that already
    // existed.
    fs::create_directories(core::fsPath(folder), ec);
    if (!core::dirExists(folder)) {
        say("Не удалось создать папку"_w + " " + core::pathText(folder));
        return kFailed;
    }
    std::string target = folder;
    // folder is never empty here, because run refuses empty words and argPath keeps a non-empty
    // word non-empty. That makes back() valid.
    if (target.back() != core::separator()) {
        target += core::separator();
    }
    formats::ExtractReport report;
    // A code of "0" means success. Any other code is printed exactly as returned.
    const std::string code = formats::FILEFROMARH(path, std::nullopt, false, target, &report);
    for (const auto& name : report.skippedNames) {
        // printableText is used rather than printable because say takes Windows-1251 text.
        say("Запись с недопустимым именем не извлечена:"_w + " " + printableText(name));
    }
    for (const auto& name : report.unwrittenNames) {
        say("Не удалось записать файл"_w + " " + core::pathText(target) + printableText(name));
    }
    if (code != "0") {
        say("Ошибка распаковки, код"_w + " " + code);
    }
    // Entries of one name go to one file: count the names that reached the folder.
    std::set<std::string> written;
    // Take entries a, b, a, c with b skipped: the set is {a, b, c}, minus {b}, so 2 files are
    // reported even though four entries were listed.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        written.insert(entries[i].name);
    }
    for (const auto* left : {&report.skippedNames, &report.unwrittenNames}) {
        for (const auto& name : *left) {
            written.erase(name);
        }
    }
    say("Извлечено файлов:"_w + " " + std::to_string(written.size()) + "\r\n" + core::pathText(target));
    // A partial extraction still prints its count but returns kFailed. kDone requires code "0" and
    // no name skipped or left unwritten.
    const bool whole = code == "0" && report.skippedNames.empty() && report.unwrittenNames.empty();
    return whole ? kDone : kFailed;
}

// "report FOLDER... [--test PROGRAM|FILE.pkd] [-o FILE.html]".
int reportCommand(const std::vector<std::string>& args) {
    std::vector<std::string> folders;
    std::string test, output;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // --test and -o share one path: each needs a non-empty next word, target is the string
        // that option fills, and a second use of the same option is an error.
        if (a == "--test" || a == "-o") {
            // An empty value is refused here because target.empty() is how "not given yet" is
            // tested. argPath never makes a non-empty word empty.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                return wrongUsage("после " + a +
                                  (a == "-o" ? " нужен файл отчёта (html)" : " нужна программа теста или файл .pkd"));
            }
            std::string& target = a == "-o" ? output : test;
            if (!target.empty()) {
                return wrongUsage(a + " указан дважды");
            }
            target = argPath(args[++i]);
        } else if (a.starts_with("-")) {
            return wrongUsage("неизвестный параметр " + a + " команды report");
        } else if (!a.empty()) {
            folders.push_back(argPath(a));
        }
    }
    if (folders.empty()) {
        return wrongUsage("команде report нужна папка протоколов (DOCUM или папка программы)");
    }
    std::string table;
    if (!test.empty() && !core::fileExists(test)) {
        // A name without a file: the tables of that name, without the questions' texts.
        if (core::fileNameOf(test) != player::tableName(test) ||
            core::fileNameOf(test).find('.') != std::string::npos) {
            say("Файл не найден:"_w + " " + core::pathText(test));
            return kFailed;
        }
        table = core::fileNameOf(test);
        test.clear();
    }
    // The report receives either a test file, or a bare table name, or neither of them.
    const player::AnalysisReport report = player::analysisReport(folders, test, table);
    if (!report.ok) {
        std::cout << report.summary << "\n";
        return kFailed;
    }
    if (output.empty()) {
        // By default the report goes into the current folder, named after the report's table:
        // table "Physics" gives "Physics-анализ.html".
        output = argPath(report.table + "-анализ.html");
    }
    if (!core::writeFileAtomic(core::fsPath(output), report.html)) {
        say("Не удалось записать файл"_w + " " + core::pathText(output));
        return kFailed;
    }
    std::cout << report.summary << "\n"
              << "Отчёт записан: " << core::toUtf8(core::pathText(output)) << "\n";
    return kDone;
}

} // namespace

// The usage lines give the same argument counts as the table in run and the same options that
// parseBuildArgs and reportCommand accept. The exit codes match kDone, kFailed and kWrongUsage.
std::string helpText() {
    return R"(kvarton-cli: сборка тестирующих программ Kvarton из документов теста без окна.

Использование:
  kvarton-cli build ДОКУМЕНТ... [--pkd] [--one-shot] [--template ФАЙЛ.rtf]
      Строит тест из документа (doc, docx) так же, как окно «Создание тестирующих
      программ» с источником «Файл (doc docx)»; из нескольких документов - по тесту
      из каждого, как если бы каждый строился отдельно (LibreOffice запускается один
      раз на все документы). Текущая папка служит папкой программы:
      в ней берутся настройки теста «TPTL.dbf» (создаются по умолчанию, если их нет),
      пишется журнал проверки «testlog.txt», а готовый тест кладётся в папку
      «READYTEST» как READYTEST/<имя>_<n>. Сводка проекта печатается и считается
      подтверждённой. Если тест не создан из-за ошибок в вопросах, после «Тест не
      создан!» печатаются путь журнала проверки и его текст. Файл блокировки
      LibreOffice (.~lock.<имя>#) рядом с документом, оставшийся от LibreOffice этого
      пользователя на этом компьютере, который уже не запущен, пропускается с
      сообщением об этом; другой файл блокировки означает, что документ открыт.
      --pkd       вместо программы записать файл теста Pelkorin (READYTEST/<имя>.pkd)
      --one-shot  не держать LibreOffice запущенным: каждый документ преобразуется
                  отдельным запуском LibreOffice
      --template  встроить в тест бланк протокола (RTF); о неизвестном обозначении
                  в бланке сообщается, и формирование продолжается
      Готовый тест проверяется, как командой check: если есть вопросы, на которые
      участник не сможет ответить верно, печатается предупреждение со списком этих
      вопросов (тест остаётся созданным).
  kvarton-cli build-pkd ФАЙЛ.pkd [--template ФАЙЛ.rtf]
      Строит тест из файла теста Pelkorin, как окно с источником «Файл (pkd)».
  kvarton-cli resources ПРОГРАММА
      Перечисляет ресурсы, добавленные к программе теста: имя, тип, язык, размер.
  kvarton-cli extract ПРОГРАММА ИМЯ ТИП ФАЙЛ
      Записывает один ресурс программы в файл (например: extract Physics_1 TEST IMG test.pkd).
  kvarton-cli pkd-list ФАЙЛ
      Печатает комментарий и записи архива теста (.pkd или извлечённый ресурс TEST/IMG).
  kvarton-cli pkd-extract ФАЙЛ ПАПКА
      Извлекает записи архива в папку; записи с именем, выводящим за пределы папки,
      пропускаются.
  kvarton-cli inspect ПРОГРАММА|ФАЙЛ.pkd
      Загружает тест так, как это делает программа тестирования, и описывает его.
  kvarton-cli check ПРОГРАММА|ФАЙЛ.pkd
      Проверяет ключ теста: открывает каждый вопрос в скрытом окне программы
      тестирования, вводит в его поле, плитки, метки или список верный ответ так, как
      его ввёл бы участник (каждый вариант подстановки, верный элемент списка на любом
      месте), и неверный ответ, и читает оценку программы тестирования. Печатает по
      строке на каждый вопрос, верный ответ которого нельзя ввести или который
      засчитывается неверно (номер, начало текста, что случилось, что исправить),
      а также название теста с «:». Код завершения 0 - всё в порядке, 1 - есть
      замечания (или тест не загружен).
  kvarton-cli report ПАПКА... [--test ПРОГРАММА|ФАЙЛ.pkd] [-o ФАЙЛ.html]
      Составляет анализ теста по таблицам результатов и ответов (<тест>.csv и
      <тест>-answers.csv) одной или нескольких папок протоколов DOCUM (можно указать
      папку программы теста, в которой лежит DOCUM): итоги теста, распределения
      результатов и времени, надёжность (альфа Кронбаха), по каждому вопросу - долю
      верных ответов, различающую способность, время, подсказки и замечания
      («слишком лёгкий», «вероятно, ошибка в ключе»), выбор вариантов верхней и
      нижней третью участников, частые неверные ответы, таблицы разделов и
      участников, пропущенные строки таблиц. Отчёт - один файл HTML, который
      открывается в любом браузере и печатается.
      --test  программа теста или файл .pkd: в отчёте будут начало текста и ключ
              каждого вопроса; таблицы берутся с именем программы. Без --test в
              папках должны быть таблицы одного теста.
      -o      файл отчёта (по умолчанию <тест>-анализ.html в текущей папке)
  kvarton-cli --help
      Эта справка.

Сообщения печатаются в стандартный вывод в UTF-8, по одному сообщению на абзац.
Код завершения: 0 - готово, 1 - тест (хотя бы один из тестов) не создан
(или команда не выполнена),
2 - неверная командная строка.
Программа Kvarton должна лежать в той же папке, что и kvarton-cli: тест - её копия.
)";
}

int run(const std::vector<std::string>& args) {
    if (args.empty()) {
        return wrongUsage("не указана команда");
    }
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        // The help command accepts no further words: "--help x" is wrong usage.
        if (args.size() > 1) {
            return wrongUsage("лишний аргумент " + args[1]);
        }
        std::cout << helpText();
        return kDone;
    }
    // These three commands take a variable number of words and parse the whole list themselves,
    // using args[0] in their messages.
    if (command == "build") {
        return buildCommand(args);
    }
    if (command == "build-pkd") {
        return buildPkdCommand(args);
    }
    if (command == "report") {
        return reportCommand(args);
    }
    // Each row holds the command name, the exact number of words after it, and the usage text
    // printed when the count differs.
    struct Fixed {
        const char* name;
        std::size_t count;
        const char* what;
    };
    static const Fixed fixed[] = {
        {"resources", 1, "ПРОГРАММА"},    {"extract", 4, "ПРОГРАММА ИМЯ ТИП ФАЙЛ"}, {"pkd-list", 1, "ФАЙЛ"},
        {"pkd-extract", 2, "ФАЙЛ ПАПКА"}, {"inspect", 1, "ПРОГРАММА|ФАЙЛ.pkd"},     {"check", 1, "ПРОГРАММА|ФАЙЛ.pkd"},
    };
    for (const auto& f : fixed) {
        if (command != f.name) {
            continue;
        }
        // args is non-empty here, so size() - 1 cannot wrap around.
        if (args.size() - 1 != f.count) {
            return wrongUsage(std::string("использование: kvarton-cli ") + f.name + " " + f.what);
        }
        // inspect and check receive their word exactly as typed, before the conversion to an
        // absolute path and the code-page check below.
        if (command == "inspect") {
            return player::inspectCommand(args[1], std::cout);
        }
        if (command == "check") {
            return player::ui::checkCommand(args[1], std::cout);
        }
        std::vector<std::string> words;
        for (std::size_t i = 1; i < args.size(); ++i) {
            // For "extract Physics_1 TEST IMG test.pkd", Physics_1 and test.pkd become absolute
            // paths, while TEST and IMG must fit Windows-1251 because they are resource names.
            const auto word = command == "extract" && (i == 2 || i == 3) ? cpWord(args[i])
                                                                         : std::optional<std::string>(argPath(args[i]));
            // A missing value means a code-page failure, and an empty value means an empty word.
            // Either way the word is refused before any handler runs.
            if (!word || word->empty()) {
                return wrongUsage(word ? "пустой аргумент команды " + command
                                       : "аргумент содержит символы вне кодировки Windows-1251: " + args[i]);
            }
            words.push_back(*word);
        }
        if (command == "resources") {
            return resourcesCommand(words[0]);
        }
        if (command == "extract") {
            return extractCommand(words[0], words[1], words[2], words[3]);
        }
        if (command == "pkd-list") {
            return pkdListCommand(words[0]);
        }
        // Of the commands in the table, only pkd-extract can reach this line.
        return pkdExtractCommand(words[0], words[1]);
    }
    return wrongUsage("неизвестная команда " + command);
}

} // namespace kv::app::cli
