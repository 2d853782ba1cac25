#pragma once
// The process groups of the helper processes (the office suite) that this process starts. They are recorded in
// the global state while they run, so that a request to end the process (a signal) can end them as well.

namespace kv::core {

// Records the process group; false when every slot is taken (the group is then not ended on a signal).
bool addChildGroup(int group);

// Forgets the process group.
void removeChildGroup(int group);

// Sends SIGKILL to every recorded group. Safe to call from a signal handler.
void killChildGroups();

// Sends SIGKILL to every recorded group and to the group of every child process (also one started a moment ago
// and not recorded yet). Not for a signal handler: it reads /proc.
void killAllChildGroups();

} // namespace kv::core
