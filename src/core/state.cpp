/*
 * Holds the single process-wide GlobalState, created on the first call to state(), and derives
 * from a screen-size setting the scale factors and font sizes that other code reads from it.
 */
#include "core/state.h"

#include "core/fileio.h"

namespace kv::core {

GlobalState& state() {
    static GlobalState s;
    return s;
}

bool scratchFolderReady() {
    const std::string& tmp = state().PATHTMP;
    return !tmp.empty() && dirExists(tmp);
}

void SETSCREEN(int sizeScr) {
    GlobalState& g = state();
    switch (sizeScr) {
    case 2:
        g.KW = 1.44;
        g.KH = 1.44;
        break;
    case 3:
        g.KW = 1.6;
        g.KH = 1.28;
        break;
    case 4:
        // With the default 1024 by 768 screen this gives 1.28 for both factors, the same as
        // setting 1.
        g.KW = g.NSCRWIDTH / 800.0;
        g.KH = g.NSCRHEIGHT / 600.0;
        break;
    case 5:
        g.KW = g.NSCRHEIGHT / 600.0;
        g.KH = g.NSCRHEIGHT / 600.0;
        break;
    default: // 1, and any value outside 1..5
        g.KW = 1.28;
        g.KH = 1.28;
        break;
    }
    // Truncates toward zero. The tiny addition keeps a product that should be whole from dropping
    // one below it. With KH 1.28, 8 gives 10, 12 gives 15 and 16 gives 20, matching the struct's
    // defaults.
    const auto font = [&](int n) { return static_cast<int>(n * g.KH + 1e-9); };
    g.FONT8 = font(8);
    g.FONT9 = font(9);
    g.FONT10 = font(10);
    g.FONT11 = font(11);
    g.FONT12 = font(12);
    g.FONT14 = font(14);
    g.FONT16 = font(16);
}

} // namespace kv::core
