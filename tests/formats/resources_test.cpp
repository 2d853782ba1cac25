/*
 * Checks the resource store kept inside a program file. STRINGTORES and FILETORES add or replace a
 * named, typed resource and return small numeric codes; RESTOFILE copies a resource out to a file,
 * and findResource, GETRESTEXT and builtinResource read resources back. The program's own bytes
 * stay as they were, and a failed update leaves the whole file unchanged. The last tests compare
 * the running program's built-in resources with its appended store.
 */
#include "formats/dbf.h"
#include "formats/resources.h"
#include "formats/settings.h"
#include "test_util.h"

#include <sys/mount.h>

#include <cstdlib>

using namespace kv::formats;
using kv::testing::RecordingDialogs;
using kv::testing::slurp;
using kv::testing::spit;
using kv::testing::TempDir;

namespace {
// The explicit length keeps the embedded zero bytes in the image.
const std::string kImage = std::string("\x7F"
                                       "ELF fake program image\0\x01\x02",
                                       27);
}

TEST(Resources, StringWithZeroBytesRoundTrips) {
    TempDir tmp;
    const auto exe = tmp.file("test.bin");
    spit(exe, kImage);
    std::filesystem::permissions(exe, std::filesystem::perms(0755));
    // Zero and 0x1A bytes inside the data must come back unchanged.
    const std::string data("PR\0OT\0\0\x1A end", 12);
    ASSERT_EQ(STRINGTORES(exe, "PROT", "TDATA", data), 0);
    ASSERT_EQ(STRINGTORES(exe, "TEST", "IMG", "archive"), 0);
    EXPECT_EQ(slurp(exe).substr(0, kImage.size()), kImage);
    // The program keeps its 0755 mode after both updates.
    EXPECT_EQ(std::filesystem::status(exe).permissions(), std::filesystem::perms(0755));

    EXPECT_EQ(RESTOFILE(exe, "PROT", "TDATA", tmp.file("terec.tmp")), 0);
    EXPECT_EQ(slurp(tmp.file("terec.tmp")), data);
    EXPECT_EQ(RESTOFILE(exe, "test", "img", tmp.file("k.pkd")), 0) << "names compare without case";
    EXPECT_EQ(slurp(tmp.file("k.pkd")), "archive");
}

TEST(Resources, StoringTwiceKeepsOneResource) {
    TempDir tmp;
    const auto exe = tmp.file("t.bin");
    spit(exe, kImage);
    spit(tmp.file("merge"), "first content");
    ASSERT_EQ(FILETORES(exe, "TEST", "IMG", tmp.file("merge")), 0);
    ASSERT_EQ(STRINGTORES(exe, "PROT", "TDATA", "p"), 0);
    const auto sizeOnce = std::filesystem::file_size(exe);
    spit(tmp.file("merge"), "SECOND CONTENT");
    ASSERT_EQ(FILETORES(exe, "TEST", "IMG", tmp.file("merge")), 0);
    // Replacing 13 bytes of content with 14 grows the file by exactly one byte, so the old copy is
    // not kept.
    EXPECT_EQ(std::filesystem::file_size(exe), sizeOnce + 1);
    EXPECT_EQ(RESTOFILE(exe, "TEST", "IMG", tmp.file("o")), 0);
    EXPECT_EQ(slurp(tmp.file("o")), "SECOND CONTENT");
    EXPECT_EQ(RESTOFILE(exe, "PROT", "TDATA", tmp.file("p")), 0);
    EXPECT_EQ(slurp(tmp.file("p")), "p");
}

TEST(Resources, ResultCodes) {
    TempDir tmp;
    const auto exe = tmp.file("t.bin");
    spit(exe, kImage);
    spit(tmp.file("empty"), "");
    // FILETORES codes: an empty source gives 2, a missing source 1, and a missing program 4.
    EXPECT_EQ(FILETORES(exe, "TPTL", "SETT", tmp.file("empty")), 2);
    EXPECT_EQ(FILETORES(exe, "TPTL", "SETT", tmp.file("missing")), 1);
    EXPECT_EQ(FILETORES(tmp.file("no-exe"), "TPTL", "SETT", exe), 4);
    // STRINGTORES codes: a missing program gives 1 and an empty name 2; none of these failures
    // changes the program.
    EXPECT_EQ(STRINGTORES(tmp.file("no-exe"), "PROT", "TDATA", "x"), 1);
    EXPECT_EQ(STRINGTORES(exe, "", "TDATA", "x"), 2);
    EXPECT_EQ(slurp(exe), kImage);

    // RESTOFILE codes: a missing program gives 1, no such resource 2, an empty resource 4, and an
    // output that cannot be created 6; an empty path reads the running program.
    EXPECT_EQ(RESTOFILE(tmp.file("no-module"), "TEST", "IMG", tmp.file("out")), 1);
    EXPECT_EQ(RESTOFILE(exe, "TEST", "IMG", tmp.file("out")), 2);
    EXPECT_EQ(RESTOFILE("", "TEST", "IMG", tmp.file("out")), 2) << "the test program carries no test";
    EXPECT_FALSE(std::filesystem::exists(tmp.file("out")));
    ASSERT_EQ(STRINGTORES(exe, "E", "T", ""), 0);
    EXPECT_EQ(RESTOFILE(exe, "E", "T", tmp.file("out")), 4);
    ASSERT_EQ(STRINGTORES(exe, "F", "T", "f"), 0);
    EXPECT_EQ(RESTOFILE(exe, "F", "T", tmp.file("no-dir/out")), 6);
}

TEST(Resources, ReadOnlyTargetIsLeftUnchanged) {
    TempDir tmp;
    const auto exe = tmp.file("ro.bin");
    spit(exe, kImage);
    ASSERT_EQ(STRINGTORES(exe, "A", "T", "a"), 0);
    const auto before = slurp(exe);
    std::filesystem::permissions(exe, std::filesystem::perms(0444));
    spit(tmp.file("src"), "data");
    // A read-only program gives the same codes as a missing one, 1 and 4, and keeps its bytes.
    EXPECT_EQ(STRINGTORES(exe, "B", "T", "b"), 1);
    EXPECT_EQ(FILETORES(exe, "B", "T", tmp.file("src")), 4);
    EXPECT_EQ(slurp(exe), before);
}

// A program given by a symbolic link is updated where the link leads, and the link stays a link.
TEST(Resources, UpdateThroughASymbolicLinkWritesTheTarget) {
    TempDir tmp;
    std::filesystem::create_directory(tmp.path() / "real");
    const auto target = tmp.path() / "real" / "Algebra";
    spit(target, kImage);
    const auto link = tmp.path() / "Algebra";
    std::filesystem::create_symlink(target, link);
    spit(tmp.file("src"), "archive");

    ASSERT_EQ(STRINGTORES(link.string(), "PROT", "TDATA", "p"), 0);
    ASSERT_EQ(FILETORES(link.string(), "TEST", "IMG", tmp.file("src")), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // Both resources are found in the file the link leads to.
    EXPECT_EQ(findResource(target.string(), "TEST", "IMG"), "archive");
    EXPECT_EQ(findResource(target.string(), "PROT", "TDATA"), "p");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tmp.path() / "real")) {
        ++files;
    }
    EXPECT_EQ(files, 1u) << "no temporary file is left beside the target";
}

TEST(Resources, FullFolderLeavesTargetUnchanged) {
    TempDir tmp;
    const auto mnt = tmp.path() / "small";
    std::filesystem::create_directory(mnt);
    // Mounting needs the right to do so; where that is lacking the test is skipped.
    if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a small file system here";
    }
    const auto exe = (mnt / "t.bin").string();
    const std::string image(40000, 'I');
    spit(exe, image);
    // 40,000 bytes of program plus 30,000 of data exceed the 64 KiB file system, so the store
    // reports 3.
    EXPECT_EQ(STRINGTORES(exe, "BIG", "T", std::string(30000, 'x')), 3);
    EXPECT_EQ(slurp(exe), image);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(mnt)) {
        ++files;
    }
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";
    ::umount(mnt.c_str());
}

TEST(Resources, DamagedStoreReadsAsNone) {
    TempDir tmp;
    const auto exe = tmp.file("d.bin");
    spit(exe, kImage);
    ASSERT_EQ(STRINGTORES(exe, "A", "T", "abc"), 0);
    auto bytes = slurp(exe);
    bytes[bytes.size() - 40 + 8] = '\x7F'; // directory offset far beyond the file
    spit(exe, bytes);
    EXPECT_EQ(RESTOFILE(exe, "A", "T", tmp.file("o")), 2);
    // Cutting off the last three bytes also makes the store unreadable; both damages read as no
    // resource, code 2.
    spit(exe, bytes.substr(0, bytes.size() - 3));
    EXPECT_EQ(RESTOFILE(exe, "A", "T", tmp.file("o")), 2);
}

TEST(Resources, BuiltinResourcesOfTheRunningProgram) {
    RecordingDialogs dialogs;
    const auto help = GETRESTEXT("THLP", "TEXT");
    EXPECT_EQ(help.substr(0, 6), "<html>");
    EXPECT_EQ(help.substr(help.size() - 7), "</html>") << "the text ends before the zero byte";
    EXPECT_NE(GETRESTEXT("TLOG", "TEXT").find("TABLEA"), std::string::npos);
    EXPECT_TRUE(dialogs.messages.empty());

    EXPECT_EQ(GETRESTEXT("NONE", "TEXT"), "");
    // A missing resource returns empty text and raises one stop dialog, which is recorded here.
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"stop:Error!:FindResource"});

    TempDir tmp;
    // The built-in template must equal the default settings table serialized with kTemplateDate.
    EXPECT_EQ(builtinResource("TPTL", "SETT"), serializeDbf(defaultSettingsTable(), kTemplateDate))
        << "regenerate resources/sett/TPTL.dbf with kv_make_tptl";
    ASSERT_TRUE(writeDefaultSettingsTemplate(tmp.file("TPTL.dbf")));
    EXPECT_EQ(slurp(tmp.file("TPTL.dbf")), builtinResource("TPTL", "SETT"));

    // The authoring tool's template is not a test's settings: a test's resources come from its own store only.
    EXPECT_EQ(RESTOFILE("", "TPTL", "SETT", tmp.file("tptl.dbf")), 2);
    EXPECT_FALSE(std::filesystem::exists(tmp.file("tptl.dbf")));
    EXPECT_EQ(findResource("", "TPTL", "SETT"), std::nullopt);
}

// A copy of this test program with a store appended still runs, and its own store wins over the built-in
// resource of the same name and type. The copy runs this same test with the expected text in the environment.
TEST(Resources, AppendedStoreWinsOverBuiltin) {
    // In the copy the variable is set, so only the check runs; the outer run goes on to build the
    // copy.
    if (const char* expected = std::getenv("KV_EXPECT_THLP")) {
        EXPECT_EQ(GETRESTEXT("THLP", "TEXT"), expected);
        return;
    }
    TempDir tmp;
    const auto copy = tmp.file("player_copy");
    std::filesystem::copy_file(runningProgramPath(), copy);
    // The copy's own THLP text ends at the zero byte, so GETRESTEXT there should give own help.
    ASSERT_EQ(STRINGTORES(copy, "THLP", "TEXT", std::string("own help\0rest", 13)), 0);
    const std::string command =
        "KV_EXPECT_THLP='own help' " + copy + " --gtest_filter=Resources.AppendedStoreWinsOverBuiltin >/dev/null";
    // A zero exit status means the copy ran and its check passed.
    EXPECT_EQ(std::system(command.c_str()), 0);
}
