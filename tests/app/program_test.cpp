// The program started on a display: the error-log notice, the choice of mode by file name and the single
// running instance per program file. Runs on an X server of its own (xvfb-test.sh); xdotool finds and presses
// the windows.

#include "support/program.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace {

using namespace kv::testsupport;

// Presses the focused button of a standard box (its default button) with the keyboard.
void pressEnter(const std::string& window) {
    run("xdotool windowfocus --sync " + window + " key Return");
}

class Program : public ::testing::Test {
protected:
    // A copy of the program under the given name in its own folder.
    std::string copy(const std::string& name) {
        const std::string program = tmp_.file(name);
        fs::copy_file(KV_PROGRAM, program, fs::copy_options::overwrite_existing);
        return program;
    }
    std::string tmpdir() { return tmp_.sub("tmp"); }
    std::string runtime() { return tmp_.sub("run"); }

    TempDir tmp_;
};

TEST_F(Program, ErrorLogNoticeComesFirstThenTheAuthoringWindow) {
    Started tool(copy("Kvarton"), tmpdir(), runtime(), "d");
    const std::string notice = tool.window();
    ASSERT_FALSE(notice.empty());
    EXPECT_EQ(windowTitle(notice), "Внимание");
    pressEnter(notice);
    std::string main;
    for (int i = 0; i < 100 && (main.empty() || main == notice); ++i) {
        main = tool.window();
    }
    EXPECT_EQ(windowTitle(main), "Kvarton-QZ  v.3.5");
    tool.terminate();
    tool.wait();
}

TEST_F(Program, ASecondStartOfTheSameFileIsRefused) {
    const std::string program = copy("Kvarton");
    Started first(program, tmpdir(), runtime());
    ASSERT_EQ(windowTitle(first.window()), "Kvarton-QZ  v.3.5");

    Started second(program, tmpdir(), runtime());
    const std::string box = second.window();
    ASSERT_FALSE(box.empty());
    EXPECT_EQ(windowTitle(box), "Stop");
    pressEnter(box);
    EXPECT_EQ(second.wait(), 1);

    first.terminate();
    first.wait();
}

TEST_F(Program, OnlyTheExactNameStartsTheAuthoringTool) {
    // In lower case the name belongs to a test program, which this copy is not: the player says so.
    Started player(copy("kvarton"), tmpdir(), runtime());
    const std::string box = player.window();
    ASSERT_FALSE(box.empty());
    EXPECT_NE(windowTitle(box), "Kvarton-QZ  v.3.5");
    pressOk(box);
    EXPECT_EQ(player.wait(), 1);
}

} // namespace
