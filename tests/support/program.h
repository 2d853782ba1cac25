#pragma once
// Starting the program as a separate process on a display (tests run under xvfb-test.sh) and pressing its
// windows with xdotool.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kv::testsupport {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The standard output of a shell command.
inline std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p) != nullptr) {
            out += buf;
        }
        ::pclose(p);
    }
    return out;
}

// A started copy of the program with its own temporary folder.
class Started {
public:
    Started(const std::string& program, const std::string& tmpdir, const std::string& runtime,
            const std::string& argument = {}) {
        fs::permissions(runtime, fs::perms::owner_all); // the runtime folder must be private
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("TMPDIR", tmpdir.c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            if (::chdir(fs::path(program).parent_path().c_str()) != 0) {
                ::_exit(126);
            }
            if (argument.empty()) {
                ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            } else {
                ::execl(program.c_str(), program.c_str(), argument.c_str(), static_cast<char*>(nullptr));
            }
            ::_exit(127);
        }
    }
    ~Started() {
        if (pid_ > 0 && !finished_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    // The first visible window of the process, or empty after the timeout (generous: a loaded machine starts
    // the page engine slowly).
    std::string window() const {
        for (int i = 0; i < 600; ++i) {
            const std::string id = run("xdotool search --onlyvisible --pid " + std::to_string(pid_) + " 2>/dev/null");
            if (!id.empty()) {
                std::this_thread::sleep_for(300ms); // let it finish painting
                return id.substr(0, id.find('\n'));
            }
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }

    // The exit status, or -1 when the process has not ended within the timeout.
    int wait() {
        for (int i = 0; i < 600; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                finished_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(100ms);
        }
        return -1;
    }

    void terminate() { ::kill(pid_, SIGTERM); }

private:
    pid_t pid_ = -1;
    bool finished_ = false;
};

// Presses the single button of the program's message box, centred at its bottom.
inline void pressOk(const std::string& window) {
    run("eval $(xdotool getwindowgeometry --shell " + window +
        ") && xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 27)) click 1");
}

// The title of a window.
inline std::string windowTitle(const std::string& window) {
    std::string title = run("xdotool getwindowname " + window);
    while (!title.empty() && (title.back() == '\n' || title.back() == '\r')) {
        title.pop_back();
    }
    return title;
}

} // namespace kv::testsupport
