#pragma once
// The private scratch folder of a process.

#include <string>
#include <string_view>

namespace kv::core {

// Creates a private scratch folder (mode 0700) inside "<temp>/kvts/", unique to this process, and returns its
// path with a trailing separator; empty when no folder could be created.
std::string createScratchFolder(std::string_view tempRoot);

// Removes the scratch folder when it is empty; a folder that still holds files stays.
void removeScratchFolderIfEmpty(std::string_view path);

} // namespace kv::core
