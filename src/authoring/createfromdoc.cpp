/*
 * Turns the author's document into a test. CREATEFROMDOC checks the trimmed path, deletes the old
 * validation log and clears CLOG, converts the document with WORDHTML (its summary callback goes
 * to PROJECTINFO), and validates the HTML with CONTRTEST. It then either calls CREATEEXE or writes
 * the working archive CFILEZIP as a ".pkd" file through exportPkd. Once validation has run,
 * CFILEZIP is removed whatever the outcome, and showLog offers testlog.txt when it was written.
 * ERASETMP clears what the conversion left under PATHTMP.
 */
#include "authoring/createfromdoc.h"

#include "authoring/builder.h"
#include "authoring/validation.h"
#include "authoring/wordhtml.h"
#include "core/atomicfile.h"
#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/fileio.h"
#include "core/state.h"
#include "core/text.h"

#include <filesystem>
#include <system_error>

namespace kv::authoring {

namespace {

namespace fs = std::filesystem;

void pump(const AuthoringHooks& hooks) {
    if (hooks.pumpEvents) {
        hooks.pumpEvents();
    }
}

void showLog(const AuthoringHooks& hooks, bool testBuilt) {
    const std::string log = core::state().PATHAPP + core::separator() + "testlog.txt";
    // Nothing is shown when the hook is null or no log file exists.
    if (hooks.showLog && core::fileExists(log)) {
        hooks.showLog(log, testBuilt);
    }
}

// Writes the working archive out as a sibling product's test file: the plain name when it is free, else the
// numbered one, taken only once the file is complete.
bool exportPkd(std::string_view baseName, const AuthoringHooks& hooks) {
    const auto& g = core::state();
    const fs::path folder = core::fsPath(g.PATHRESULT);
    core::removeStaleTempFiles(folder);
    const auto archive = core::readFile(g.CFILEZIP);
    core::AtomicFile out;
    std::optional<fs::path> target;
    // Each step runs only when the one before it succeeded, so out.error() may be empty when the
    // archive could not be read; the message below then adds no reason line.
    if (archive && out.open(folder, std::string(baseName)) && out.write(*archive)) {
        target = out.commitNumbered(core::fsPath(g.PATHRESULT + std::string(baseName)), ".pkd", 0644, true);
    }
    if (!target) {
        core::MSGMY("Не удалось записать файл теста:"_w + "\r\n" +
                    core::pathText(g.PATHRESULT + std::string(baseName) + ".pkd") +
                    (out.error().empty() ? std::string() : "\r\n" + core::fromUtf8(out.error())) + "\r\n" +
                    "Тест не создан!"_w);
        return false;
    }
    core::MSGMY("Тест для Pelkorin-QZ создан!"_w + "\r\n" + core::pathText(core::fromFsPath(*target)) + "\r\n");
    if (hooks.built) {
        hooks.built(core::fromFsPath(*target));
    }
    return true;
}

} // namespace

bool CREATEFROMDOC(std::string_view docPath, const AuthoringHooks& hooks) {
    core::GlobalState& g = core::state();
    const std::string path(core::alltrim(docPath));
    if (path.empty()) {
        core::MSGMY("Не был выбран файл теста."_w);
        return false;
    }
    if (!core::fileExists(path)) {
        core::MSGMY("Отсутствует файл теста."_w);
        return false;
    }
    // The old log is deleted first because showLog only checks that the file exists; otherwise a
    // log from an earlier build could be shown for this one.
    core::removeFile(g.PATHAPP + core::separator() + "testlog.txt");
    g.CLOG.clear();

    g.projectFolder = core::folderOf(path);
    const std::string baseName = core::baseNameOf(path);

    std::string style = "style";
    std::string note;
    // busy(true) and busy(false) bracket the conversion on every outcome, so the label never stays
    // on.
    if (hooks.busy) {
        hooks.busy(true);
    }
    OfficeOptions office = OfficeOptions::defaults();
    office.listener = hooks.office;
    const std::optional<std::string> html = WORDHTML(
        path, style,
        [&](std::string_view, std::string_view text) {
            // A summary that cannot be shown (wrong sections or grading) lets the validation report the errors.
            return PROJECTINFO(text, hooks.presentSummary).value_or(true);
        },
        office, &note);
    if (hooks.busy) {
        hooks.busy(false);
    }
    if (!note.empty() && hooks.note) {
        hooks.note(note);
    }
    // A failed conversion returns before validation and leaves CFILEZIP and the log as they are.
    if (!html) {
        return false;
    }
    // note also reaches validation, so a stale lock that was passed over can head the log.
    if (!CONTRTEST(style, *html, note)) {
        core::removeFile(g.CFILEZIP);
        pump(hooks);
        core::MSGMY("Тест не создан!"_w);
        showLog(hooks, false);
        return false;
    }
    bool built = false;
    if (!hooks.exportPkd) {
        // The braces follow BuildOptions' field order: template, fillSettings, pumpEvents, built.
        built = CREATEEXE(baseName,
                          BuildOptions{hooks.protocolTemplate, hooks.fillSettings, hooks.pumpEvents, hooks.built});
    } else {
        built = exportPkd(baseName, hooks);
    }
    pump(hooks);
    showLog(hooks, built);
    // CREATEEXE removes CFILEZIP itself; this removal covers the export path, which only reads the
    // archive.
    core::removeFile(g.CFILEZIP);
    return built;
}

void ERASETMP() {
    const core::GlobalState& g = core::state();
    std::error_code ec;
    const auto folder = core::fsPath(g.PATHTMP + "tw.files");
    // A missing folder ends the loop at once. Each entry gets its own error code, so one entry
    // that cannot be removed does not stop the rest.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code rec;
        std::filesystem::remove_all(it->path(), rec);
    }
    core::removeFile(g.PATHTMP + "tw.html");
}

} // namespace kv::authoring
