#pragma once
// The player's run: the state of a player, the loading of the test, the test window and its event loop.

#include "core/random.h"

#include <optional>
#include <string>

namespace kv::player::ui {

struct PlayerOptions {
    std::string firstArg;               // the first command-line argument (run-time override letters)
    std::string program;                // the program file whose test is played; empty: the running program
    std::optional<core::Random> random; // the generator of the drawing; none: the process's own, as seeded
};

// Steps of the player up to a shown window: PARTEST, the browser settings, the player's state, the test
// loaded from the program file (a failure is shown and the result is false), the window looks by the
// settings, "WinTest" defined with the title page shown, the entry buttons disabled, the focus on the
// group label and the window centred when it is narrower than the screen.
bool openPlayer(const PlayerOptions& options);

// The player mode: openPlayer, then the window's event loop until the window has been released. Returns
// the process exit code (non-zero when the test could not be loaded).
int RUNTEST(const PlayerOptions& options);

// Release handler of "WinTest": every file in PATHTMP is deleted and the tables are closed.
void releaseTestWindow();

} // namespace kv::player::ui
