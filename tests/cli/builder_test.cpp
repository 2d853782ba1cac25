// The executable builder: numbered output, the copy, the three resource steps and the settings table.

#include "authoring/authoringsettings.h"
#include "authoring/builder.h"
#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/fileio.h"
#include "core/state.h"
#include "formats/archive.h"
#include "formats/bzip2.h"
#include "formats/dbf.h"
#include "formats/resources.h"
#include "formats/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace kv;

namespace {

// Dialog sink that records each message, converted by core::toUtf8, so tests can compare what the
// builder would have shown without any window blocking.
class Recorder : public core::Dialogs {
public:
    std::vector<std::string> messages; // UTF-8
    // Returns 2 for every call.
    int MSGMY(std::string_view text, const std::vector<std::string>&) override {
        messages.push_back(core::toUtf8(text));
        return 2;
    }
    void stopBox(std::string_view text, std::string_view) override { messages.push_back(core::toUtf8(text)); }
    void infoBox(std::string_view text, std::string_view) override { messages.push_back(core::toUtf8(text)); }
    // Answers yes to every question, so a prompt never stops a build.
    bool questionBox(std::string_view text, std::string_view) override {
        messages.push_back(core::toUtf8(text));
        return true;
    }
    // True when any recorded message contains part; false when nothing was recorded.
    bool saw(std::string_view part) const {
        for (const auto& m : messages) {
            if (m.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

// Written as the program file; each built output must begin with these bytes, showing the program
// was copied before resources were added.
const std::string kProgram = "#!/bin/sh\nexit 0\n";

class BuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder joins the process id and the test name, so concurrent runs and separate tests
        // do not share files; leftovers of an earlier run are removed first.
        dir_ = fs::temp_directory_path() / ("kv_builder_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "READYTEST");
        fs::create_directories(dir_ / "tmp");
        // The builder takes its paths from the global state, so all of them point into this
        // folder; the temporary and result paths keep a trailing slash.
        auto& g = core::state();
        g.PATHAPP = dir_.string();
        g.PATHTMP = (dir_ / "tmp").string() + "/";
        g.PATHRESULT = (dir_ / "READYTEST").string() + "/";
        g.CFILEZIP = (dir_ / "merge").string();
        g.programFile = (dir_ / "prog").string();
        // Emptied so openAuthoringSettings loads the table afresh instead of keeping one from an
        // earlier test.
        g.SETT = core::DbTable();
        g.dialogs = &dialogs_;
        write(dir_ / "prog", kProgram);
        // The first test checks that the copy keeps the owner's execute bit set here.
        fs::permissions(dir_ / "prog", fs::perms(0755));
        writeMerge();
        // Reads TPTL.dbf in PATHAPP, writing it from the built-in defaults when absent, so every
        // test starts with settings on disk.
        ASSERT_TRUE(authoring::openAuthoringSettings());
    }
    void TearDown() override {
        // The state outlives the fixture and its recorder, so the pointer is cleared before the
        // recorder is destroyed.
        core::state().dialogs = nullptr;
        core::state().programFile.clear();
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static void write(const fs::path& p, const std::string& data) { std::ofstream(p, std::ios::binary) << data; }
    // A missing or unreadable file reads as "<missing>", so a comparison fails with a readable
    // value.
    static std::string read(const fs::path& p) { return core::readFile(p.string()).value_or("<missing>"); }
    void writeMerge() { write(dir_ / "merge", "00000000 a test archive"); }
    std::string out(const std::string& name) const { return (dir_ / "READYTEST" / name).string(); }
    // Joins each resource's name and type as "name/type" in the order formats::listResources
    // gives, so whole lists can be compared.
    std::vector<std::string> resourceNames(const std::string& program) const {
        std::vector<std::string> names;
        const auto list = formats::listResources(program);
        for (const auto& r : list.value()) {
            names.push_back(r.name + "/" + r.type);
        }
        return names;
    }

    fs::path dir_;
    Recorder dialogs_;
};

TEST_F(BuilderTest, BuildsNumberedRunnableCopiesWithArchiveAndSettings) {
    // Empty options: no template and no settings callback.
    ASSERT_TRUE(authoring::CREATEEXE("Physics", {}));
    const std::string first = out("Physics_1");
    // Being the only message, in CRLF form and naming the new file, it shows no step failed.
    EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"Исполняемый тест создан!\r\n" + first + "\r\n"});
    // The build consumes the archive at CFILEZIP, so a second build needs writeMerge again.
    EXPECT_FALSE(fs::exists(dir_ / "merge"));
    EXPECT_NE(fs::status(first).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(read(first).substr(0, kProgram.size()), kProgram);
    // Without a template exactly the archive and the settings table, P_ISET false.
    EXPECT_EQ(resourceNames(first), (std::vector<std::string>{"TEST/IMG", "TPTL/SETT"}));
    // The embedded archive is byte for byte the file that stood at CFILEZIP.
    EXPECT_EQ(formats::findResource(first, "TEST", "IMG"), "00000000 a test archive");
    const auto sett = formats::parseDbf(formats::findResource(first, "TPTL", "SETT").value());
    ASSERT_TRUE(sett);
    EXPECT_FALSE(sett->L("P_ISET"));

    // Kept to prove the second build leaves Physics_1 untouched.
    const std::string before = read(first);
    writeMerge();
    ASSERT_TRUE(authoring::CREATEEXE("Physics", {}));
    EXPECT_TRUE(fs::exists(out("Physics_2")));
    EXPECT_EQ(read(first), before);
}

TEST_F(BuilderTest, AllNinetyNineNamesTakenOverwritesTheLast) {
    for (int n = 1; n <= 99; ++n) {
        write(out("Physics_" + std::to_string(n)), "old");
    }
    // With 1 to 99 all taken, the build writes to _99, replacing it and naming that path, while
    // _98 keeps its content.
    ASSERT_TRUE(authoring::CREATEEXE("Physics", {}));
    EXPECT_EQ(read(out("Physics_98")), "old");
    EXPECT_EQ(read(out("Physics_99")).substr(0, kProgram.size()), kProgram);
    EXPECT_TRUE(dialogs_.saw(out("Physics_99")));
}

TEST_F(BuilderTest, FailedCopyRunsNoResourceStepAndSaysSo) {
    // The settings file as SetUp left it; no spoiled case may change it.
    const std::string settBefore = read(dir_ / "TPTL.dbf");
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> spoil;
    };
    const Case cases[] = {
        {"output folder is a file",
         [](const fs::path& d) {
             fs::remove_all(d / "READYTEST");
             write(d / "READYTEST", "not a folder");
         }},
        {"program file missing", [](const fs::path& d) { fs::remove(d / "prog"); }},
    };
    for (const auto& c : cases) {
        // SetUp runs again for each case, wiping and rebuilding the folder, so one case's spoiling
        // does not carry into the next.
        SetUp();
        c.spoil(dir_);
        int settChanges = 0;
        // The callback counts its calls; a failed copy must not reach the step that would make
        // them.
        const authoring::BuildOptions options{{}, [&](core::DbTable&, bool) { ++settChanges; }, {}};
        EXPECT_FALSE(authoring::CREATEEXE("Physics", options)) << c.what;
        // Only the copy's own failure is reported: no numbered step error and no success message.
        EXPECT_TRUE(dialogs_.saw("Не удалось создать файл теста")) << c.what;
        EXPECT_FALSE(dialogs_.saw("Ошибка при создании")) << c.what;
        EXPECT_FALSE(dialogs_.saw("Исполняемый тест создан!")) << c.what;
        EXPECT_FALSE(fs::exists(dir_ / "READYTEST" / "Physics_1")) << c.what;
        EXPECT_EQ(settChanges, 0) << c.what;
        EXPECT_EQ(read(dir_ / "TPTL.dbf"), settBefore) << c.what;
        // Cleared so the next case sees only its own messages.
        dialogs_.messages.clear();
    }
}

TEST_F(BuilderTest, SettingsOfTheBuildPersistAndTheTemplateIsEmbedded) {
    // Charset 0 and the formatting code inside the bracketed SURNAME marker test how the template
    // is rewritten before it is embedded.
    write(dir_ / "prot.rtf", "{\\rtf1\\fcharset0 Name: [SURN\\b AME] [GROUP]}");
    const authoring::BuildOptions options{(dir_ / "prot.rtf").string(),
                                          [](core::DbTable& sett, bool) {
                                              sett.setN(0, "STYLE_", 7);
                                              sett.setL(0, "Q_HINT", false);
                                              sett.setC(0, "TITLE_", "Физика, 9 класс"_w);
                                          },
                                          {}};
    ASSERT_TRUE(authoring::CREATEEXE("Physics", options));
    const std::string exe = out("Physics_1");
    // With a template, PROT/TDATA joins the archive and the settings.
    EXPECT_EQ(resourceNames(exe), (std::vector<std::string>{"PROT/TDATA", "TEST/IMG", "TPTL/SETT"}));
    const auto prot = formats::bzDecompress(formats::findResource(exe, "PROT", "TDATA").value());
    // Stored as bzip2 data; after decompression charset 0 reads 204 and each marker has lost its
    // brackets and inner formatting, so "[SURN\b AME]" becomes "SURNAME".
    EXPECT_EQ(prot.data, "{\\rtf1\\fcharset204 Name: SURNAME GROUP}");

    // The record in the program, the file beside the tool and the table in memory agree.
    const auto embedded = formats::parseDbf(formats::findResource(exe, "TPTL", "SETT").value());
    const auto onDisk = formats::readDbf((dir_ / "TPTL.dbf").string());
    ASSERT_TRUE(embedded && onDisk);
    // The embedded table, the file on disk and the in-memory state must agree; P_ISET is true
    // because a template was given.
    for (const core::DbTable* t : std::vector<const core::DbTable*>{&*embedded, &*onDisk, &core::state().SETT}) {
        EXPECT_EQ(t->I("STYLE_"), 7);
        EXPECT_FALSE(t->L("Q_HINT"));
        EXPECT_TRUE(t->L("P_ISET"));
        EXPECT_EQ(t->C("TITLE_"), std::string("Физика, 9 класс"_w));
    }
    // A later start of the tool reads the same values.
    core::state().SETT = core::DbTable();
    ASSERT_TRUE(authoring::openAuthoringSettings());
    EXPECT_EQ(core::state().SETT.I("STYLE_"), 7);
}

TEST_F(BuilderTest, FailedResourceStepsAreNumberedAndTheBuildGoesOn) {
    // No working archive, and a settings file that cannot be replaced (its temporary name is taken by a folder).
    fs::remove(dir_ / "merge");
    // A folder under the temporary name stops TPTL.dbf from being replaced.
    fs::create_directories(dir_ / "TPTL.dbf.new");
    const authoring::BuildOptions options{{}, [](core::DbTable& sett, bool) { sett.setN(0, "STYLE_", 5); }, {}};
    // The program is still copied and announced, but the call returns false because steps failed.
    EXPECT_FALSE(authoring::CREATEEXE("Physics", options));
    // The failed steps get messages numbered 2 and then 3, before the success message.
    EXPECT_EQ(dialogs_.messages,
              (std::vector<std::string>{"Ошибка при создании 2. Повторите", "Ошибка при создании 3. Повторите",
                                        "Исполняемый тест создан!\r\n" + out("Physics_1") + "\r\n"}));
    // The choices of this build are still there for the next one.
    EXPECT_EQ(core::state().SETT.I("STYLE_"), 5);
}

TEST_F(BuilderTest, SiblingTestFiles) {
    // Its comment names the sibling product, so CREATEFROMMT accepts it.
    const std::string pelkorin = (dir_ / "Algebra.pkd").string();
    formats::CREATEARHFILE(pelkorin, {formats::memoryItem("testd", "index")}, false,
                           std::string_view("Algebra:Pelkorin-QZ=2"));
    const std::string foreign = (dir_ / "Other.pkd").string();
    // Same entry, but the comment names this program, so it is refused.
    formats::CREATEARHFILE(foreign, {formats::memoryItem("testd", "index")}, false,
                           std::string_view("Other:Kvarton-QZ=3.5"));
    // Removed so the checks below show that a refused file neither leaves nor makes a merge file.
    fs::remove(dir_ / "merge");

    struct Case {
        std::string path;
        const char* message;
    };
    // A blank path, a missing file and an archive of this program each fail with one message of
    // their own and leave READYTEST empty.
    for (const Case& c : {Case{"  ", "Не был выбран файл теста (pkd)."},
                          Case{(dir_ / "none.pkd").string(), "Отсутствует файл теста (pkd)."},
                          Case{foreign, "Не файл теста Pelkorin-QZ (pkd)"}}) {
        dialogs_.messages.clear();
        EXPECT_FALSE(authoring::CREATEFROMMT(c.path, {}));
        EXPECT_EQ(dialogs_.messages, std::vector<std::string>{c.message});
        EXPECT_FALSE(fs::exists(dir_ / "merge"));
        EXPECT_TRUE(fs::is_empty(dir_ / "READYTEST"));
    }

    dialogs_.messages.clear();
    ASSERT_TRUE(authoring::CREATEFROMMT(pelkorin, {}));
    // The output takes the archive's stem plus _1 and carries the file unchanged as TEST/IMG.
    EXPECT_EQ(formats::findResource(out("Algebra_1"), "TEST", "IMG"), read(pelkorin));
    EXPECT_FALSE(fs::exists(dir_ / "merge"));
}

TEST_F(BuilderTest, SettingsFileCreatedWhenMissingAndRefusedWhenDamaged) {
    // With no settings file, opening writes the built-in TPTL/SETT resource byte for byte and
    // loads its one record.
    fs::remove(dir_ / "TPTL.dbf");
    core::state().SETT = core::DbTable();
    ASSERT_TRUE(authoring::openAuthoringSettings());
    EXPECT_EQ(read(dir_ / "TPTL.dbf"), formats::builtinResource("TPTL", "SETT").value());
    EXPECT_EQ(core::state().SETT.recordCount(), 1u);

    // A deleted first record is invisible: the settings are the first live one.
    core::DbTable twoRecords = formats::defaultSettingsTable();
    twoRecords.setN(0, "STYLE_", 8);
    twoRecords.setDeleted(0, true);
    twoRecords.setN(twoRecords.appendBlank(), "STYLE_", 6);
    write(dir_ / "TPTL.dbf", formats::serializeDbf(twoRecords));
    ASSERT_TRUE(authoring::openAuthoringSettings());
    EXPECT_EQ(core::state().SETT.recordCount(), 1u);
    EXPECT_EQ(core::state().SETT.I("STYLE_"), 6);

    // Set before the bad files, to show that a refused load leaves the state as it was.
    core::state().SETT.setN(0, "STYLE_", 4);
    const std::string noStyle =
        formats::serializeDbf(core::DbTable({{"Q_MIX", 'N', 1, 0}})); // a table, but not the settings
    // Plain junk and a valid table without STYLE_ are both refused with the damaged-file message.
    for (const std::string& bad : {std::string("garbage"), noStyle}) {
        write(dir_ / "TPTL.dbf", bad);
        dialogs_.messages.clear();
        EXPECT_FALSE(authoring::openAuthoringSettings());
        EXPECT_TRUE(dialogs_.saw("Файл настроек повреждён"));
        EXPECT_EQ(core::state().SETT.I("STYLE_"), 4);
    }
}

} // namespace
