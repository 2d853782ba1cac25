// The program started as a player on a display: a copy without a test shows why and ends with a non-zero
// status and an empty temporary folder; a copy carrying a test unpacks it into its scratch folder.
// Runs under xvfb-run; xdotool finds and presses the windows.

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
