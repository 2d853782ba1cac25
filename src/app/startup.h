#pragma once
// Start-up of the program: process settings, global state, scratch folder, error-log switch and the choice
// between the authoring tool and the player.

#include <memory>
#include <string>
#include <string_view>

class QLockFile;

namespace kv::app {

// True when a program file of this name starts the authoring tool: exactly "Kvarton" here; on a platform
// whose executables end in ".exe", any name that begins with "Kvarton.exe" (letter case significant).
bool isAuthoringName(std::string_view fileStart);

// True when the first argument switches the error log on (it holds "d" or "D").
bool wantsErrorLog(std::string_view firstArg);

// Name of the per-user lock file of one executable path (its own bytes, core/fileio.h): "kvarton-", the hex
// SHA-256 of the path's bytes, ".lock".
std::string instanceLockName(std::string_view exePath);

// Takes the single-instance lock of an executable path; null when another live process holds it.
// A lock left by a process that has died does not count.
std::unique_ptr<QLockFile> acquireInstanceLock(std::string_view exePath);

// The program's entry: argc/argv as given to main. Returns the process exit code.
int MAIN(int argc, char** argv);

} // namespace kv::app
