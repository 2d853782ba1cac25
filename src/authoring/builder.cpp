#include "authoring/builder.h"

#include "authoring/authoringsettings.h"
#include "core/cp1251.h"
#include "core/dbtable.h"
#include "core/dialogs.h"
#include "core/fileio.h"
#include "core/state.h"
#include "core/text.h"
#include "formats/archive.h"
#include "formats/bzip2.h"
#include "formats/dbf.h"
#include "formats/resources.h"
#include "protocol/protocoltest.h"

#include <filesystem>
#include <system_error>

namespace kv::authoring {

namespace {

namespace fs = std::filesystem;

void pump(const BuildOptions& options) {
    if (options.pumpEvents) {
        options.pumpEvents();
    }
}

// The program file that becomes the test: the one named in the state, or the running program itself.
std::string programToCopy() {
    const std::string& chosen = core::state().programFile;
    return chosen.empty() ? formats::runningProgramPath() : chosen;
}

// Copies the program to target, overwriting it, with the program's permission bits (the run bit above all)
// plus the owner's write bit that the resource steps need. Empty text on success, else the reason.
std::string copyProgram(const std::string& program, const std::string& target) {
    std::error_code ec;
    const fs::path from = core::fsPath(program);
    const fs::path to = core::fsPath(target);
    if (program.empty() || !fs::is_regular_file(from, ec)) {
        return std::string("файл программы не найден"_w);
    }
    const fs::perms perms = fs::status(from, ec).permissions();
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) || ec) {
        return ec ? ec.message() : std::string("copy failed");
    }
    fs::permissions(to, perms | fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    if (ec || !fs::is_regular_file(to, ec)) {
        return ec ? ec.message() : std::string("copy failed");
    }
    return {};
}

// Copies the author's choices into SETT (CREATESETT); the builder itself records whether a template is embedded.
void CREATESETT(const BuildOptions& options, bool templatePresent) {
    core::DbTable& sett = core::state().SETT;
    if (options.fillSettings) {
        options.fillSettings(sett, templatePresent);
    }
    sett.setL(0, "P_ISET", templatePresent);
}

// Stores the settings record as resource "TPTL"/"SETT" of target: SETT goes to "TPTL.dbf" first (its file is
// then complete on disk), is stored from there, and is read back. When the file cannot be written the record is
// not stored; the record in memory is kept in every case. Returns the step's result code (0 on success).
int storeSettings(const std::string& target) {
    core::GlobalState& g = core::state();
    if (!saveAuthoringSettings()) {
        return -1;
    }
    const std::string path = settingsFilePath();
    const int code = formats::FILETORES(target, "TPTL", "SETT", path);
    if (auto reopened = formats::readDbf(path); reopened && reopened->recordCount() > 0) {
        g.SETT = std::move(*reopened);
    }
    return code;
}

} // namespace

bool CREATEEXE(std::string_view baseName, const BuildOptions& options) {
    core::GlobalState& g = core::state();
    const std::string cleanedTemplate = protocol::PROTOCOLTEST(options.protocolTemplate);
    const bool templatePresent = !cleanedTemplate.empty();

    const std::string target = core::numberedOutputName(g.PATHRESULT + std::string(baseName), core::exeSuffix());
    const std::string program = programToCopy();
    if (const std::string reason = copyProgram(program, target); !reason.empty()) {
        core::MSGMY("Не удалось создать файл теста:"_w + "\r\n" + core::pathText(target) + "\r\n" + "Программа:"_w +
                    " " + core::pathText(program) + "\r\n" + "Причина:"_w + " " + reason + "\r\n" +
                    "Тест не создан!"_w);
        core::removeFile(g.CFILEZIP);
        return false;
    }
    pump(options);

    bool ok = true;
    if (templatePresent) {
        const formats::BzResult packed = formats::bzCompress(cleanedTemplate);
        const int code = packed.code != 0 ? -1 : formats::STRINGTORES(target, "PROT", "TDATA", packed.data);
        if (code != 0) {
            core::MSGMY("Ошибка при создании 1. Повторите"_w);
            ok = false;
        }
    }
    if (formats::FILETORES(target, "TEST", "IMG", g.CFILEZIP) != 0) {
        core::MSGMY("Ошибка при создании 2. Повторите"_w);
        ok = false;
    }
    // A settings table that was never opened is opened now, so that the test gets the stored values.
    if (g.SETT.recordCount() == 0 && !openAuthoringSettings()) {
        core::MSGMY("Ошибка при создании 3. Повторите"_w);
        ok = false;
    } else {
        CREATESETT(options, templatePresent);
        if (storeSettings(target) != 0) {
            core::MSGMY("Ошибка при создании 3. Повторите"_w);
            ok = false;
        }
    }
    core::MSGMY("Исполняемый тест создан!"_w + "\r\n" + core::pathText(target) + "\r\n");
    core::removeFile(g.CFILEZIP);
    return ok;
}

bool CREATEFROMMT(std::string_view pkdPath, const BuildOptions& options) {
    const core::GlobalState& g = core::state();
    const std::string path(core::alltrim(pkdPath));
    if (path.empty()) {
        core::MSGMY("Не был выбран файл теста (pkd)."_w);
        return false;
    }
    if (!core::fileExists(path)) {
        core::MSGMY("Отсутствует файл теста (pkd)."_w);
        return false;
    }
    if (formats::FILEFROMARH(path).find("Pelkorin-QZ") == std::string::npos) {
        core::MSGMY("Не файл теста Pelkorin-QZ (pkd)"_w);
        return false;
    }
    std::error_code ec;
    fs::copy_file(core::fsPath(path), core::fsPath(g.CFILEZIP), fs::copy_options::overwrite_existing, ec);
    if (ec) {
        core::removeFile(g.CFILEZIP);
        core::MSGMY("Не удалось скопировать файл теста в рабочий архив:"_w + "\r\n" + core::pathText(g.CFILEZIP));
        return false;
    }
    return CREATEEXE(core::baseNameOf(path), options);
}

} // namespace kv::authoring
