// The program started as a player on a display: a copy without a test shows why and ends with a non-zero
// status and an empty temporary folder; a copy carrying a test unpacks it into its scratch folder.
// Runs on an X server of its own (xvfb-test.sh); xdotool finds and presses the windows.

#include "fixture.h"
#include "support/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace kv::player {
namespace {

namespace fs = std::filesystem;
using playertest::TempDir;
using testsupport::pressOk;
using testsupport::Started;
using testsupport::windowTitle;

// The files under dir, without the owner record each running program keeps in its scratch folder.
std::vector<std::string> filesUnder(const fs::path& dir) {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_directory() && e.path().filename() != ".kvowner") {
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

// A copy of the program carrying a small test with the given media (Windows-1251 names), at path.
void buildTestProgram(const std::string& path, const std::string& work,
                      const std::vector<std::pair<std::string, std::string>>& media) {
    fs::copy_file(KV_PROGRAM, path);
    playertest::Fixture f;
    f.comment = "Physics:Kvarton-QZ=3.5=pk10~htmdb!!1:A:1:1:5*";
    f.index = "1|1|1|1 |S|yes| | | |";
    // The start page shows the pictures, which the program writes into its scratch folder to show them.
    std::string start = "<p>Start</p>";
    for (const auto& [name, bytes] : media) {
        start += "<img src=\"" + name + "\">";
    }
    f.content = playertest::makeContent("<style></style></head>\r\n", start, {"<p>Q</p>"}, "");
    f.media = media;
    const std::string arh = work + "merge";
    playertest::buildArchive(f, arh, work);
    ASSERT_EQ(formats::FILETORES(path, "TEST", "IMG", arh), 0);
    ASSERT_EQ(formats::STRINGTORES(path, "TPTL", "SETT", formats::serializeDbf(*f.settings)), 0);
}

TEST(PlayerStart, CopyCarryingATestUnpacksIt) {
    TempDir tmp;
    const std::string program = tmp.file("Physics_1");
    buildTestProgram(program, tmp.sub("work"), {{"testdrive.jpg", "JPEG"}});

    const std::string tmpdir = tmp.sub("tmp");
    Started player(program, tmpdir, tmp.sub("run"));
    ASSERT_FALSE(player.window().empty()) << "no window appeared";
    std::vector<std::string> names;
    for (const std::string& file : filesUnder(fs::path(tmpdir) / "kvts")) {
        names.push_back(fs::path(file).filename().string());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Kvarton.pkd", "sh.html", "testdrive.jpg"}));
    player.terminate();
    player.wait();
}

// The program's folder and name, and the temp folder, hold characters outside Windows-1251, Cyrillic letters
// and blanks: the program finds its own file and its test, and a stored Cyrillic name is written under the
// file system's name for it.
TEST(PlayerStart, ProgramInAFolderOfAnyNameStarts) {
    TempDir tmp;
    const std::string folder = tmp.sub("café Тест");
    const std::string program = folder + "Алгебра 1";
    buildTestProgram(program, tmp.sub("work"), {{"Рисунок 1.jpg"_w, "JPEG"}});

    const std::string tmpdir = tmp.sub("tmp é Тест");
    Started player(program, tmpdir, tmp.sub("run"));
    const std::string window = player.window();
    ASSERT_FALSE(window.empty()) << "no window appeared";
    EXPECT_EQ(windowTitle(window), "Kvarton-QZ (Алгебра 1)") << "the test's window, not a message that it has no test";
    std::vector<std::string> names;
    for (const std::string& file : filesUnder(fs::path(tmpdir) / "kvts")) {
        names.push_back(fs::path(file).filename().string());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Kvarton.pkd", "sh.html", "Рисунок 1.jpg"}));
    player.terminate();
    player.wait();
}

// Two test programs of one folder whose Cyrillic names have the same length run side by side.
TEST(PlayerStart, TwoCyrillicProgramsRunAtOnce) {
    TempDir tmp;
    const std::string folder = tmp.sub("Уроки");
    buildTestProgram(folder + "Тест", tmp.sub("work1"), {});
    buildTestProgram(folder + "Урок", tmp.sub("work2"), {});
    const std::string runtime = tmp.sub("run");
    Started first(folder + "Тест", tmp.sub("tmp1"), runtime);
    ASSERT_EQ(windowTitle(first.window()), "Kvarton-QZ (Тест)");
    Started second(folder + "Урок", tmp.sub("tmp2"), runtime);
    EXPECT_EQ(windowTitle(second.window()), "Kvarton-QZ (Урок)") << "not \"Program Already Running\"";
    Started again(folder + "Тест", tmp.sub("tmp3"), runtime);
    EXPECT_EQ(windowTitle(again.window()), "Stop") << "the same program still runs once";
    for (Started* p : {&first, &second, &again}) {
        p->terminate();
        p->wait();
    }
}

} // namespace
} // namespace kv::player
