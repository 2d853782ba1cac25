// The set-up of a child that leads a group of its own: it runs on when its starter is its parent, and ends at
// once when its starter is gone (here: when another process is its parent, as after the starter's death).

#include "core/childgroups.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The exit code of a child that runs the set-up made by this process; with viaOther, the child is started by a
// process of its own in between, as it would be adopted after its starter's death.
int exitCodeAfterSetup(bool viaOther) {
    const auto setup = kv::core::groupLeaderSetup();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!viaOther) {
            setup();
            ::_exit(0);
        }
        const pid_t inner = ::fork();
        if (inner == 0) {
            setup();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(inner, &status, 0);
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 255);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(GroupLeaderSetup, ChildRunsOnlyWhileItsStarterLives) {
    EXPECT_EQ(exitCodeAfterSetup(false), 0);
    EXPECT_EQ(exitCodeAfterSetup(true), 127);
}
