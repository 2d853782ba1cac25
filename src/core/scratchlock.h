#pragma once
// Scratch folders of processes that were killed. A process holds a lock on its scratch folder for as long as it
// runs, and the folder records its owner (process id and start time) in a file. A folder whose lock nobody holds
// and whose recorded process no longer runs was left by a process that could not clean up after itself (SIGKILL,
// a power cut) and is removed by the next Kvarton program that starts.

#include <string_view>

namespace kv::core {

// The name of the file inside a scratch folder that records its owner; emptying the folder keeps it.
inline constexpr std::string_view kScratchOwnerFile = ".kvowner";

// Takes the lock on the scratch folder for the rest of the process and records this process as its owner. The
// descriptor is closed on exec, so that the programs the process starts do not hold it. False when the folder
// could not be claimed (it is then not protected, and not removed by others either).
bool claimScratchFolder(std::string_view scratch);

// Removes the abandoned scratch folders of this user under the temp folder: those in "<temp>/kvts/" and the
// private "<temp>/kvts-XXXXXX", each only when it is a real folder of the current user that records an owner,
// nobody holds its lock and its recorded process no longer runs. Folders of other users, of running processes
// and folders without an owner record are left alone.
void removeAbandonedScratchFolders(std::string_view tempRoot);

} // namespace kv::core
