/*
 * Passes the program's two entry points on to the authoring window and the test player; the player
 * receives only its first argument.
 */
#include "app/entrypoints.h"

#include "authoring/ui/genwindow.h"
#include "player/ui/runtest.h"

namespace kv::app {

void CREATETEST() {
    authoring::ui::CREATETEST();
}

int RUNTEST(const std::string& firstArg) {
    player::ui::PlayerOptions options;
    options.firstArg = firstArg;
    return player::ui::RUNTEST(options);
}

} // namespace kv::app
