#include "core/childgroups.h"

#include "core/state.h"

#include <csignal>

namespace kv::core {

bool addChildGroup(int group) {
    for (auto& slot : state().childGroups) {
        int expected = 0;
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

void killChildGroups() {
    for (auto& slot : state().childGroups) {
        const int group = slot.load();
        if (group > 0) {
            ::kill(-group, SIGKILL);
        }
    }
}

} // namespace kv::core
