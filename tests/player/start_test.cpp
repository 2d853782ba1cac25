// The program started as a player on a display: a copy without a test shows why and ends with a non-zero
// status and an empty temporary folder; a copy carrying a test unpacks it into its scratch folder.
// Runs under xvfb-run; xdotool finds and presses the windows.

#include "fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kv::player {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using playertest::TempDir;

std::string run(const std::string& command) {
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
    Started(const std::string& program, const std::string& tmpdir, const std::string& runtime) {
        fs::permissions(runtime, fs::perms::owner_all); // the runtime folder must be private
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("TMPDIR", tmpdir.c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            if (::chdir(fs::path(program).parent_path().c_str()) != 0) {
                ::_exit(126);
            }
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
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
void pressOk(const std::string& window) {
    run("eval $(xdotool getwindowgeometry --shell " + window +
        ") && xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 27)) click 1");
}

std::vector<std::string> filesUnder(const fs::path& dir) {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_directory()) {
            files.push_back(fs::relative(e.path(), dir).string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(PlayerStart, CopyWithoutATestShowsWhyAndLeavesNothingBehind) {
    TempDir tmp;
    const std::string program = tmp.file("Algebra");
    fs::copy_file(KV_PROGRAM, program);
    const std::string tmpdir = tmp.sub("tmp");
    Started player(program, tmpdir, tmp.sub("run"));

    const std::string box = player.window();
    ASSERT_FALSE(box.empty()) << "no message box appeared";
    // While the message is open nothing of the program's scratch files is left.
    EXPECT_EQ(filesUnder(tmpdir), std::vector<std::string>{});

    pressOk(box);
    const int status = player.wait();
    EXPECT_NE(status, -1) << "the program did not end after its message";
    EXPECT_NE(status, 0);
    EXPECT_EQ(filesUnder(tmpdir), std::vector<std::string>{});
    // The private scratch folder itself is gone.
    EXPECT_TRUE(fs::is_empty(fs::path(tmpdir) / "kvts"));
}

TEST(PlayerStart, CopyCarryingATestUnpacksIt) {
    TempDir tmp;
    const std::string program = tmp.file("Physics_1");
    fs::copy_file(KV_PROGRAM, program);
    playertest::Fixture f;
    f.comment = "Physics:Kvarton-QZ=3.5=pk10~htmdb!!1:A:1:1:5*";
    f.index = "1|1|1|1 |S|yes| | | |";
    f.content = playertest::makeContent("<style></style></head>\r\n", "<p>Start</p>", {"<p>Q</p>"}, "");
    f.media = {{"testdrive.jpg", "JPEG"}};
    const std::string work = tmp.sub("work");
    const std::string arh = work + "merge";
    playertest::buildArchive(f, arh, work);
    ASSERT_EQ(formats::FILETORES(program, "TEST", "IMG", arh), 0);
    ASSERT_EQ(formats::STRINGTORES(program, "TPTL", "SETT", formats::serializeDbf(*f.settings)), 0);

    const std::string tmpdir = tmp.sub("tmp");
    Started player(program, tmpdir, tmp.sub("run"));
    ASSERT_FALSE(player.window().empty()) << "no window appeared";
    std::vector<std::string> names;
    for (const std::string& file : filesUnder(fs::path(tmpdir) / "kvts")) {
        names.push_back(fs::path(file).filename().string());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"sh.html", "testdrive.jpg"}));
    player.terminate();
    player.wait();
}

} // namespace
} // namespace kv::player
