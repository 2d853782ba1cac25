#include "authoring/ui/helpwindow.h"

#include "authoring/ui/pagewindow.h"
#include "core/atomicfile.h"
#include "core/cp1251.h"
#include "core/fileio.h"
#include "core/state.h"
#include "formats/datafiles.h"
#include "formats/resources.h"
#include "forms/forms.h"
#include "forms/msgbox.h"

namespace kv::authoring::ui {

using namespace kv::forms;

std::string helpPage() {
    const core::GlobalState& g = core::state();
    std::string installed = formats::shippedFile(kHelpFileName);
    if (installed.empty() && !g.PATHAPP.empty()) {
        const std::string inApp = g.PATHAPP + core::separator() + kHelpFileName;
        if (core::fileExists(inApp)) {
            installed = inApp;
        }
    }
    if (!installed.empty()) {
        return installed;
    }
    // The built-in copy goes to the scratch folder, so that the page view shows it as a file and the links
    // inside the page work as they do in the installed one.
    const auto builtin = formats::builtinResource("HELP", "HTML");
    if (!builtin || g.PATHTMP.empty()) {
        return {};
    }
    const std::string page = g.PATHTMP + kHelpFileName;
    return core::writeFileAtomic(core::fsPath(page), *builtin) ? page : std::string();
}

void showHelpWindow() {
    if (isWindowDefined(kWinHelp)) {
        return;
    }
    const std::string page = helpPage();
    if (page.empty()) {
        MSGMY("Не удалось открыть справку."_w);
        return;
    }
    showPageWindow({.name = kWinHelp,
                    .title = "Справка - "_w + core::state().CNAMEAPP,
                    .preferred = {960, 720},
                    .least = {400, 300}},
                   page);
    // The scratch copy of the built-in page goes with the window, so that the scratch folder can be removed
    // at the end.
    if (page == core::state().PATHTMP + kHelpFileName) {
        core::removeFile(page);
    }
}

} // namespace kv::authoring::ui
