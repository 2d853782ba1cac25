#pragma once
// The commands of kvarton-cli. Arguments are the UTF-8 command-line words after the program name; messages
// go to standard output in UTF-8, command-line errors to standard error.

#include <string>
#include <vector>

namespace kv::app::cli {

// Exit statuses of the tool.
inline constexpr int kDone = 0;       // built, listed or extracted
inline constexpr int kFailed = 1;     // not built (every reason has been printed)
inline constexpr int kWrongUsage = 2; // wrong command line

// Runs one command line.
int run(const std::vector<std::string>& args);

// The text of "--help".
std::string helpText();

} // namespace kv::app::cli
