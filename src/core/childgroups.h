#pragma once
// The process groups of the helper processes (the office suite) that this process starts. They are recorded in
// the global state while they run, so that a request to end the process (a signal) can end them as well.

#include <functional>

namespace kv::core {

// What a child that is to lead a process group of its own does before it runs its program (a QProcess child
// process modifier; made in the process that starts the child): a new session, the end signals back (the
// command-line tool blocks them on its threads), and death with this process. A child whose starter ended before
// the child could ask for that ends at once, so that nothing outlives a program killed while it started a child.
std::function<void()> groupLeaderSetup();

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
