#include "player/start.h"

#include "core/dialogs.h"
#include "core/state.h"
#include "core/text.h"
#include "player/loader.h"
#include "player/pagehtml.h"

namespace kv::player {

bool startPlayer(const std::string& firstArg, const std::string& program) {
    auto& g = core::state();
    g.PARTEST = core::upper(core::alltrim(firstArg));
    setHtmlFragments();
    const LoadResult loaded = READTEST(program);
    if (loaded.ok) {
        return true;
    }
    // Nothing of a half-loaded test stays behind, even if the process is ended while the message is open.
    emptyScratchFolder(g.PATHTMP);
    if (!loaded.message.empty()) {
        core::MSGMY(loaded.message);
    }
    return false;
}

} // namespace kv::player
