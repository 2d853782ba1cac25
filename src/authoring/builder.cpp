#include "authoring/builder.h"

#include "authoring/authoringsettings.h"
#include "core/atomicfile.h"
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
#include <optional>
#include <system_error>
#include <vector>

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

// Copies the author's choices into SETT (CREATESETT); the builder itself records whether a template is embedded.
void CREATESETT(const BuildOptions& options, bool templatePresent) {
    core::DbTable& sett = core::state().SETT;
    if (options.fillSettings) {
        options.fillSettings(sett, templatePresent);
    }
    sett.setL(0, "P_ISET", templatePresent);
}

// The settings record of this build as resource "TPTL"/"SETT": SETT is saved to "TPTL.dbf", so that the
// author's choices persist, and the bytes written there are the ones embedded (never the file read back, which a
// build running at the same time may have replaced meanwhile). Nothing when the table cannot be saved.
std::optional<std::string> settingsResource() {
    if (!saveAuthoringSettings()) {
        return std::nullopt;
    }
    return formats::serializeDbf(core::state().SETT);
}

// "Не удалось создать файл теста: ..." with the reason, ending with "Тест не создан!".
void reportNotWritten(const std::string& target, const std::string& program, const std::string& reason) {
    core::MSGMY("Не удалось создать файл теста:"_w + "\r\n" + core::pathText(target) + "\r\n" + "Программа:"_w + " " +
                core::pathText(program) + "\r\n" + "Причина:"_w + " " + reason + "\r\n" + "Тест не создан!"_w);
}

} // namespace

bool CREATEEXE(std::string_view baseName, const BuildOptions& options) {
    core::GlobalState& g = core::state();
    const std::string cleanedTemplate = protocol::PROTOCOLTEST(options.protocolTemplate);
    const bool templatePresent = !cleanedTemplate.empty();

    // The test is written whole under a temporary name in the output folder and takes its numbered name only
    // when complete; the name shown in a failure is the one it would have had.
    const std::string base = g.PATHRESULT + std::string(baseName);
    const std::string program = programToCopy();
    const fs::path folder = core::fsPath(g.PATHRESULT);
    core::removeStaleTempFiles(folder);
    core::AtomicFile out;
    std::error_code ec;
    if (program.empty() || !fs::is_regular_file(core::fsPath(program), ec)) {
        reportNotWritten(core::numberedOutputName(base, core::exeSuffix()), program,
                         std::string("файл программы не найден"_w));
        core::removeFile(g.CFILEZIP);
        return false;
    }
    if (!out.open(folder, std::string(baseName))) {
        reportNotWritten(core::numberedOutputName(base, core::exeSuffix()), program, core::fromUtf8(out.error()));
        core::removeFile(g.CFILEZIP);
        return false;
    }

    // The three resources, in their order; a failed step is reported with its number and the others still run.
    bool ok = true;
    std::vector<formats::NewResource> resources;
    if (templatePresent) {
        formats::BzResult packed = formats::bzCompress(cleanedTemplate);
        if (packed.code != 0 || packed.data.empty()) {
            core::MSGMY("Ошибка при создании 1. Повторите"_w);
            ok = false;
        } else {
            resources.push_back({"PROT", "TDATA", std::move(packed.data)});
        }
    }
    if (auto archive = core::readFile(g.CFILEZIP); archive && !archive->empty()) {
        resources.push_back({"TEST", "IMG", std::move(*archive)});
    } else {
        core::MSGMY("Ошибка при создании 2. Повторите"_w);
        ok = false;
    }
    // A settings table that was never opened is opened now, so that the test gets the stored values.
    std::optional<std::string> settings;
    if (g.SETT.recordCount() > 0 || openAuthoringSettings()) {
        CREATESETT(options, templatePresent);
        settings = settingsResource();
    }
    if (settings) {
        resources.push_back({"TPTL", "SETT", std::move(*settings)});
    } else {
        core::MSGMY("Ошибка при создании 3. Повторите"_w);
        ok = false;
    }
    core::removeFile(g.CFILEZIP);
    if (!ok) {
        core::MSGMY("Тест не создан!"_w);
        return false;
    }

    // Program and resources in one pass, one sync, one rename.
    const int code = formats::writeProgramWithResources(program, resources, out);
    pump(options);
    const fs::perms perms = fs::status(core::fsPath(program), ec).permissions();
    const auto mode = static_cast<mode_t>(perms | fs::perms::owner_read | fs::perms::owner_write) & 07777;
    std::optional<fs::path> target;
    if (code == 0) {
        target = out.commitNumbered(core::fsPath(base), core::exeSuffix(), mode);
    }
    if (!target) {
        const std::string reason =
            code == 1 ? std::string("файл программы не прочитан"_w) : core::fromUtf8(out.error());
        reportNotWritten(core::numberedOutputName(base, core::exeSuffix()), program, reason);
        return false;
    }
    core::MSGMY("Исполняемый тест создан!"_w + "\r\n" + core::pathText(core::fromFsPath(*target)) + "\r\n");
    if (options.built) {
        options.built(core::fromFsPath(*target));
    }
    return true;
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
