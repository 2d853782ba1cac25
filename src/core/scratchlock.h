#pragma once
// Scratch folders of processes that were killed. A process holds a lock on its scratch folder for as long as it
// runs, and the folder records its owner (process id and start time) in a file. A folder whose lock nobody holds
// and whose recorded process no longer runs was left by a process that could not clean up after itself (SIGKILL,
// a power cut) and is removed by the next Kvarton program that starts.

#include <chrono>
#include <string_view>

namespace kv::core {

// The name of the file inside a scratch folder that records its owner; emptying the folder keeps it.
inline constexpr std::string_view kScratchOwnerFile = ".kvowner";

// A folder nobody has claimed is taken for abandoned only when its last change is at least this old: far longer
// than any program takes from making its folder to claiming it, on a loaded machine too.
inline constexpr std::chrono::minutes kUnclaimedScratchAge{10};

// How long a claim waits for the folder's lock while another starting program looks at the folder.
inline constexpr std::chrono::seconds kClaimWait{5};

// Takes the lock on the scratch folder for the rest of the process and records this process as its owner. The
// descriptor is closed on exec, so that the programs the process starts do not hold it. Waits up to kClaimWait
// for a lock that another program holds while it looks at the folder. False when the folder could not be claimed;
// the caller must not work in it.
bool claimScratchFolder(std::string_view scratch);

// Removes the abandoned scratch folders of this user under the temp folder: those in "<temp>/kvts/" and the
// private "<temp>/kvts-XXXXXX", each only when it is a real folder of the current user that records an owner,
// nobody holds its lock and its recorded process no longer runs; a folder without an owner record only when it
// holds nothing but a half-written record and has not changed for kUnclaimedScratchAge. Folders of other users,
// of running processes and folders with other files but no owner record are left alone.
void removeAbandonedScratchFolders(std::string_view tempRoot);

} // namespace kv::core
