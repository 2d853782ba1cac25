/*
 * Keeps run state in the global state: beginRun and beginRunEnd each raise runGeneration. A
 * RunTicket records the generation and liveness at construction, so current() fails after any
 * later begin or finished end.
 */
#include "player/runticket.h"

#include "core/state.h"

namespace kv::player {

bool runLive() {
    const core::GlobalState& g = core::state();
    return g.LTEMA && !g.runEnding;
}

void beginRun() {
    core::GlobalState& g = core::state();
    ++g.runGeneration;
    g.runEnding = false;
    g.LTEMA = true;
}

void beginRunEnd() {
    core::GlobalState& g = core::state();
    ++g.runGeneration;
    g.runEnding = true;
}

void finishRunEnd() {
    core::GlobalState& g = core::state();
    g.LTEMA = false;
    g.runEnding = false;
}

RunTicket::RunTicket() : generation_(core::state().runGeneration), live_(runLive()) {}

bool RunTicket::current() const {
    return live_ && runLive() && core::state().runGeneration == generation_;
}

} // namespace kv::player
