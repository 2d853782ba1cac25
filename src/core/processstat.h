#pragma once
// What /proc/<pid>/stat tells of a process: its state, where it belongs and when it started.

#include <optional>
#include <string>

namespace kv::core {

struct ProcessStat {
    char state = '?';      // "R", "S", ...; "Z" and "X" for a process that has ended
    long parent = 0;       // process id of its parent
    long group = 0;        // its process group
    long session = 0;      // its session
    std::string startTime; // clock ticks after boot, as written (with the id, it names one process for good)
};

// The stat of a running process; nothing when there is none of that id.
std::optional<ProcessStat> processStat(long pid);

} // namespace kv::core
