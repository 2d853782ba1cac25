#pragma once
// Scratch folders of processes that were killed. A process holds a lock on a file in its scratch folder for as
// long as it runs; a folder whose lock nobody holds was left by a process that could not clean up after itself
// (SIGKILL, a power cut) and is removed by the next process that starts.

#include <string_view>

namespace kv::core {

// Creates the lock file in the scratch folder and takes its lock for the rest of the process. The descriptor is
// closed on exec, so that the programs the process starts do not hold it.
void lockScratchFolder(std::string_view scratch);

// Removes the abandoned scratch folders beside `scratch` (the folders of the same parent whose lock file nobody
// holds); folders without a lock file are left alone.
void removeAbandonedScratchFolders(std::string_view scratch);

} // namespace kv::core
