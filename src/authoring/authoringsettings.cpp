#include "authoring/authoringsettings.h"

#include "core/atomicfile.h"
#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/fileio.h"
#include "core/state.h"
#include "formats/datafiles.h"
#include "formats/dbf.h"
#include "formats/settings.h"

#include <filesystem>
#include <system_error>

namespace kv::authoring {

std::string settingsFilePath() {
    return core::state().PATHAPP + core::separator() + "TPTL.dbf";
}

namespace {

// A missing settings table starts as a copy of the shipped template (beside the program, or in
// ../share/kvarton when installed), else as the built-in default.
bool createSettingsFile(const std::string& path) {
    const std::string shipped = formats::shippedFile("TPTL.dbf");
    if (!shipped.empty()) {
        if (const auto bytes = core::readFile(shipped)) {
            return core::writeFileAtomic(core::fsPath(path), *bytes);
        }
    }
    return formats::writeDefaultSettingsTemplate(path);
}

} // namespace

bool openAuthoringSettings() {
    const std::string path = settingsFilePath();
    if (!core::fileExists(path) && !createSettingsFile(path)) {
        core::MSGMY("Не удалось создать файл настроек"_w + "\r\n" + core::pathText(path));
        return false;
    }
    std::string error;
    auto table = formats::readDbf(path, &error);
    if (table) {
        table->pack(); // the settings are the first live record
    }
    bool whole = table && table->recordCount() > 0;
    if (whole) {
        for (const auto& field : formats::settingsFields()) {
            if (table->fieldIndex(field.name) < 0) {
                whole = false;
                break;
            }
        }
    }
    if (!whole) {
        core::MSGMY("Файл настроек повреждён:"_w + "\r\n" + core::pathText(path) +
                    (error.empty() ? "" : "\r\n" + error));
        return false;
    }
    core::state().SETT = std::move(*table);
    return true;
}

bool saveAuthoringSettings() {
    // A temporary file of its own per save: saves running at the same time never mix, the last one wins whole.
    return core::writeFileAtomic(core::fsPath(settingsFilePath()), formats::serializeDbf(core::state().SETT));
}

} // namespace kv::authoring
