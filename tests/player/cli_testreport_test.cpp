// "kvarton-cli inspect" end to end: the tool's exit status and its UTF-8 description.

#include "fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

namespace kv::player {
namespace {

using playertest::TempDir;

// Output and exit status of a command.
std::pair<std::string, int> run(const std::string& command) {
    std::string out;
    // A failed popen yields an empty output and -1.
    FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr) {
        return {"", -1};
    }
    // Output is read in chunks of up to 255 characters until EOF, then appended whole.
    char buf[256];
    while (std::fgets(buf, sizeof buf, p) != nullptr) {
        out += buf;
    }
    const int status = ::pclose(p);
    // The exit code applies only if the tool exited normally; a signal or a failed pclose gives
    // -1.
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(CliInspect, DescribesATestProgramOrExplainsWhyNot) {
    TempDir tmp;
    playertest::Fixture f;
    f.comment = "Химия:Kvarton-QZ=3.5=pk10~htmdb!!1:Металлы:1:1:5*"_w;
    f.index = "1|1|1|2 |S|Fe|bell.wav | | |";
    f.content = playertest::makeContent("<style></style></head>\r\n", "<p>d</p>", {"<p>q</p>"}, "");
    f.media = {{"bell.wav", "RIFF"}};
    const std::string program = tmp.file("Chemistry_1");
    playertest::buildProgram(f, program, tmp.sub("work"));
    playertest::spit(tmp.file("plain"), "no test here");

    // The path is single-quoted for the shell, and 2>&1 folds error messages into the captured
    // output.
    const auto [out, status] = run(std::string(KV_CLI) + " inspect '" + program + "' 2>&1");
    EXPECT_EQ(status, 0) << out;
    // rfind at position 0 checks that the output starts with this text.
    EXPECT_EQ(out.rfind("Тест: Химия\nРазделы:\n  1: Металлы; вопросов 1, задавать 1, минут 5\nНастройки:\n", 0), 0u)
        << out;
    EXPECT_NE(out.find("  Q_NUM=1 Q_SECT=1 Q_NUMSECT=1 Q_BALL=2 A_TYPE=\"S\" A_TRUE=\"Fe\" F_WAVE=\"bell.wav\" "
                       "F_PLAN=\"\"\nОценка: нет\nФайлы:\n  bell.wav\n"),
              std::string::npos)
        << out;

    // A file without a test makes the tool exit with 1 and say so.
    const auto [failure, failed] = run(std::string(KV_CLI) + " inspect '" + tmp.file("plain") + "' 2>&1");
    EXPECT_EQ(failed, 1);
    EXPECT_NE(failure.find("Программа plain не содержит теста."), std::string::npos) << failure;

    // Without its settings table a program carries no test, as the player itself finds.
    f.settings.reset();
    const std::string noSettings = tmp.file("NoSettings");
    playertest::buildProgram(f, noSettings, tmp.sub("work2"));
    const auto [missing, missingStatus] = run(std::string(KV_CLI) + " inspect '" + noSettings + "' 2>&1");
    EXPECT_EQ(missingStatus, 1);
    EXPECT_NE(missing.find("Программа NoSettings не содержит теста."), std::string::npos) << missing;
}

} // namespace
} // namespace kv::player
