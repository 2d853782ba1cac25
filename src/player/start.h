#pragma once
// The player's start, up to a loaded test.

#include <string>

namespace kv::player {

// Sets PARTEST from the first command-line argument (trimmed, upper case) and the page fragments, then loads
// the test of the program file (the running program when empty). When the test cannot be loaded the scratch
// folder is emptied, the reason is shown in the program's message box and the result is false: the caller
// ends the process without showing any part of the test.
bool startPlayer(const std::string& firstArg, const std::string& program = {});

} // namespace kv::player
