#include "authoring/createfromdoc.h"

#include "authoring/builder.h"
#include "authoring/validation.h"
#include "authoring/wordhtml.h"
#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/fileio.h"
#include "core/state.h"
#include "core/text.h"

#include <filesystem>
#include <system_error>

namespace kv::authoring {

namespace {

void pump(const AuthoringHooks& hooks) {
    if (hooks.pumpEvents) {
        hooks.pumpEvents();
    }
}

void openLog(const AuthoringHooks& hooks) {
    const std::string log = core::state().PATHAPP + core::separator() + "testlog.txt";
    if (hooks.openLog && core::fileExists(log)) {
        hooks.openLog(log);
    }
}

// Copies the working archive out as a sibling product's test file.
bool exportPkd(std::string_view baseName) {
    const auto& g = core::state();
    std::string target = g.PATHRESULT + std::string(baseName) + ".pkd";
    if (core::fileExists(target)) {
        target = core::numberedOutputName(g.PATHRESULT + std::string(baseName), ".pkd");
    }
    std::error_code ec;
    std::filesystem::copy_file(core::fsPath(g.CFILEZIP), core::fsPath(target),
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        core::MSGMY("Не удалось записать файл теста:"_w + "\r\n" + core::pathText(target));
        return false;
    }
    core::MSGMY("Тест для Pelkorin-QZ создан!"_w + "\r\n" + core::pathText(target) + "\r\n");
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
    core::removeFile(g.PATHAPP + core::separator() + "testlog.txt");
    g.CLOG.clear();

    g.projectFolder = core::folderOf(path);
    const std::string baseName = core::baseNameOf(path);

    std::string style = "style";
    if (hooks.busy) {
        hooks.busy(true);
    }
    const std::optional<std::string> html = WORDHTML(path, style, [&](std::string_view, std::string_view text) {
        // A summary that cannot be shown (wrong sections or grading) lets the validation report the errors.
        return PROJECTINFO(text, hooks.presentSummary).value_or(true);
    });
    if (hooks.busy) {
        hooks.busy(false);
    }
    if (!html) {
        return false;
    }
    if (!CONTRTEST(style, *html)) {
        core::removeFile(g.CFILEZIP);
        pump(hooks);
        core::MSGMY("Тест не создан!"_w);
        openLog(hooks);
        return false;
    }
    bool built = false;
    if (!hooks.exportPkd) {
        built = CREATEEXE(baseName, BuildOptions{hooks.protocolTemplate, hooks.fillSettings, hooks.pumpEvents});
    } else {
        built = exportPkd(baseName);
    }
    pump(hooks);
    openLog(hooks);
    core::removeFile(g.CFILEZIP);
    return built;
}

void ERASETMP() {
    const core::GlobalState& g = core::state();
    std::error_code ec;
    const auto folder = core::fsPath(g.PATHTMP + "tw.files");
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code rec;
        std::filesystem::remove_all(it->path(), rec);
    }
    core::removeFile(g.PATHTMP + "tw.html");
}

} // namespace kv::authoring
