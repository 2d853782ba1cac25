#pragma once
// The private scratch folder of a process.

#include <string>
#include <string_view>

namespace kv::core {

// Creates a private scratch folder (mode 0700) inside "<temp>/kvts/", unique to this process, and returns its
// path with a trailing separator; empty when no folder could be created. An existing "kvts" is used only when
// it is a real folder (not a link) owned by root or the current user and, when others may write to it, sticky;
// otherwise the folder is "<temp>/kvts-XXXXXX". The folder is claimed for this process (core/scratchlock.h), so
// that no other program takes it for abandoned while this one runs. Paths are the platform's own bytes
// (core/fileio.h).
std::string createScratchFolder(std::string_view tempRoot);

// The system's temporary folder (TMPDIR, else "/tmp"), as the platform's own bytes.
std::string systemTempFolder();

// Removes the scratch folder when it holds nothing but its owner record; a folder that still holds files stays.
void removeScratchFolderIfEmpty(std::string_view path);

} // namespace kv::core
