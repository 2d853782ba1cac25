/*
 * Takes the player from a fresh run state to a shown test window, and clears up again when that
 * window goes. openPlayer resets the shared run state and records which program is played. It then
 * loads the test through startPlayer, applies the looks and answer defaults, defines WinTest and
 * puts a title page into its browser. RUNTEST turns openPlayer's outcome into an exit code and
 * activates the window. releaseTestWindow, the window's release handler, empties the scratch
 * folder and drops both tables.
 */
#include "player/ui/runtest.h"

#include "core/fileio.h"
#include "core/state.h"
#include "forms/forms.h"
#include "forms/pageview.h"
#include "forms/webengine.h"
#include "player/answerstate.h"
#include "player/loader.h"
#include "player/start.h"
#include "player/ui/wintest.h"

#include <algorithm>

namespace kv::player::ui {

using namespace kv::forms;

namespace {

// The player's run state as it is before the first test.
void resetRunState() {
    // The fields a run changes are put back here, so a second openPlayer in the same process
    // starts the way the first one did.
    core::GlobalState& g = core::state();
    g.PATHDOC = g.PATHAPP + core::separator() + "DOCUM" + core::separator();
    g.TYPEPROG = "KV";
    g.PRTONLYF = false;
    g.ARCZONA = {10, 10};
    g.NTMR1 = 0;
    g.LTEMA = false;
    g.runEnding = false;
    g.LALLQUE = false;
    g.TIME1.clear();
    g.TIME2.clear();
    g.ABUTOT = std::string(9, '0');
    g.AKOLOTV = {0, 0, 0};
    g.ROWQUE = 1;
    g.KOLQUETEST = 0;
    g.TEXTQUE.clear();
    g.TIMETEST = 0;
    g.ASECTION.clear();
    g.ASECTIONSEL.clear();
    g.COTVSPIS.clear();
    g.AOTVZSEL.clear();
    g.RNDZ = 1;
    // A null BFRCOLOR makes defineTestWindow call setWindowLooks itself.
    g.BFRCOLOR = nullptr;
}

} // namespace

bool openPlayer(const PlayerOptions& options) {
    core::GlobalState& g = core::state();
    // A generator passed in replaces the process's own generator before any question is drawn.
    if (options.random) {
        g.rng = *options.random;
    }
    WRITEREGISTRYIE();
    resetRunState();
    // With no program given, the program file that is running is the one played.
    g.playedProgram =
        options.program.empty() ? std::filesystem::path(g.FILESTARTFULL) : std::filesystem::path(options.program);
    if (!startPlayer(options.firstArg, options.program)) {
        return false;
    }
    setWindowLooks();
    setAnswerStartValues();
    if (!defineTestWindow()) {
        // No window exists yet whose release handler would empty PATHTMP, so it is emptied here on
        // this failure.
        emptyScratchFolder(g.PATHTMP);
        return false;
    }
    if (PageView* v = pageView(kWinTest, "Browser")) {
        v->navigate(titlePage(g.SETT.C("TITLE_")));
        // The title page gets time to load before the controls are locked and the window is
        // centred.
        v->waitLoaded(5000);
    }
    for (const char* button : {"OtR", "twinSound", "twinPlan", "twinClip"}) {
        disableControl(button, kWinTest);
    }
    SETPROPERTY(kWinTest, "twinClip", "Visible", false); // the video clip is never offered
    setFocus("lblGrup", kWinTest);
    const int width = GETPROPERTY(kWinTest, "Width").toInt();
    // For example, a width of 800 on a 1024 screen gives Col 112; Row is clamped at 0 when the
    // window is taller than the screen.
    if (width < g.NSCRWIDTH) {
        SETPROPERTY(kWinTest, "Col", (g.NSCRWIDTH - width) / 2);
        SETPROPERTY(kWinTest, "Row", std::max(0, (g.NSCRHEIGHT - GETPROPERTY(kWinTest, "Height").toInt()) / 2));
    }
    return true;
}

int RUNTEST(const PlayerOptions& options) {
    if (!openPlayer(options)) {
        // 1 is the exit code of a player that could not start.
        return 1;
    }
    activate(kWinTest);
    return 0;
}

void releaseTestWindow() {
    core::GlobalState& g = core::state();
    emptyScratchFolder(g.PATHTMP);
    // TEST is recreated and SETT is replaced by an empty table, so no question or setting outlives
    // the window.
    g.TEST.create();
    g.SETT = core::DbTable{};
}

} // namespace kv::player::ui
