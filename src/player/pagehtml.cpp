/*
 * Copies the fixed fragments into the global state, before a load joins them.
 */
#include "player/pagehtml.h"

#include "core/state.h"

namespace kv::player {

void setHtmlFragments() {
    auto& g = core::state();
    g.CHTMLHEAD = kHtmlHead;
    g.CHTMLBODY = kHtmlBody;
    g.CHTMLEND = kHtmlEnd;
}

} // namespace kv::player
