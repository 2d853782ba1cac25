#pragma once
// The two mode entry points: the authoring tool and the test player.

#include <string>

namespace kv::app {

void CREATETEST();
// The player; returns the process exit code (non-zero when the test cannot be loaded).
int RUNTEST(const std::string& firstArg);

} // namespace kv::app
