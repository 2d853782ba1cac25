/*
 * Records the process groups of started helpers in the atomic slots of the global state, a slot
 * holding 0 being free, and ends them with SIGKILL. killChildGroups only loads slots and calls
 * kill, so it can run in a signal handler; killAllChildGroups also scans /proc for direct children
 * not yet recorded.
 */
#include "core/childgroups.h"

#include "core/processstat.h"
#include "core/state.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <pthread.h>
#include <string>
#include <sys/prctl.h>
#include <system_error>
#include <unistd.h>

namespace kv::core {

std::function<void()> groupLeaderSetup() {
    // Taken before the fork, so that the child can later compare its own parent with this pid.
    const pid_t starter = ::getpid();
    // Runs in the child between fork and exec: only calls that are safe there.
    return [starter] {
        ::setsid();
        sigset_t none;
        sigemptyset(&none);
        ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != starter) { // the starter ended before the line above took effect
            ::_exit(127);
        }
    };
}

bool addChildGroup(int group) {
    for (auto& slot : state().childGroups) {
        int expected = 0;
        // Only a slot still at 0 is claimed, so concurrent callers never share one; the same group
        // added twice takes two slots.
        if (slot.compare_exchange_strong(expected, group)) {
            return true;
        }
    }
    return false;
}

void removeChildGroup(int group) {
    for (auto& slot : state().childGroups) {
        int expected = group;
        slot.compare_exchange_strong(expected, 0);
    }
}

void killAllChildGroups() {
    killChildGroups();
    const pid_t self = ::getpid();
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Only the all-digit entries of /proc are processes.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const long pid = std::atol(name.c_str());
        const auto stat = processStat(pid);
        if (stat && stat->parent == self) {
            const auto child = static_cast<pid_t>(pid);
            ::kill(-child, SIGKILL); // its group, when it leads one
            ::kill(child, SIGKILL);
        }
    }
}

void killChildGroups() {
    for (auto& slot : state().childGroups) {
        const int group = slot.load();
        if (group > 0) {
            ::kill(-group, SIGKILL);
        }
    }
}

} // namespace kv::core
