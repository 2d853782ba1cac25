#pragma once
// The two mode entry points: the authoring tool and the test player.

#include <string>

namespace kv::app {

void CREATETEST();
void RUNTEST(const std::string& firstArg);

} // namespace kv::app
