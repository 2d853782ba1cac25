/*
 * Tests how the test settings are loaded. applySettingRules applies override rules from
 * command-line letters and INI text, and TESTSETTING reads tptl.dbf from the temporary folder into
 * global state, deletes the file, and reports damaged or out-of-range tables through the dialogs.
 * stored() builds a one-record settings table with every switch off, so each case shows only what
 * the rules change. The TestSetting fixture points the global paths at a fresh temporary folder
 * and puts them back afterwards.
 */
#include "core/state.h"
#include "formats/dbf.h"
#include "formats/settings.h"
#include "test_util.h"

using namespace kv::formats;
using kv::core::DbTable;
using kv::testing::RecordingDialogs;
using kv::testing::spit;
using kv::testing::TempDir;

namespace {

// The expected outcome of one rule case, in the order the expected initializers list it: the five
// logical switches, then Q_REP, then the onlyF output of applySettingRules.
struct Flags {
    bool hint, next, autoNext, stat, time;
    int rep;
    bool onlyF;
};

// Starts from defaultSettingsTable and fills record 0 with every switch off, Q_REP 3 and Q_SEL 1.
// The cmd argument goes into CMD_ and stat into T_STAT.
DbTable stored(int cmd, bool stat = false) {
    DbTable t = defaultSettingsTable();
    t.setN(0, "CMD_", cmd);
    t.setL(0, "Q_HINT", false);
    t.setL(0, "Q_NEXT", false);
    t.setL(0, "Q_AUTO", false);
    t.setL(0, "T_STAT", stat);
    t.setL(0, "T_TIME", false);
    t.setN(0, "Q_REP", 3);
    t.setN(0, "Q_SEL", 1);
    return t;
}

} // namespace

// From the cases: CMD_ 1 allows no overrides. CMD_ 2 takes only the command-line letters: H, N, A,
// S and T switch on, other letters are ignored, and nothing is switched off. CMD_ 3 takes only the
// INI text, where [que] holds the Q_ keys, [test] the T_ keys and [protocol] ONLY_F.
TEST(Settings, OverrideRules) {
    struct Case {
        const char* what;
        DbTable sett;
        std::string partest;
        std::optional<std::string> ini;
        Flags expected;
    };
    // INI section and key names match regardless of case, and keys match by prefix, so T_TIMEOUT
    // sets T_TIME. An empty value is true and a value starting with 0 is false. Later lines win,
    // lines without = are ignored, and only the first section of a name is read. A Q_NEXT that
    // ends up true makes Q_REP 0.
    const std::vector<Case> cases = {
        {"command line hs", stored(2), "hs", std::nullopt, {true, false, false, true, false, 3, false}},
        {"command line N forces one attempt",
         stored(2),
         "N",
         std::nullopt,
         {false, true, false, false, false, 0, false}},
        {"command line all letters", stored(2), "HNAST", std::nullopt, {true, true, true, true, true, 0, false}},
        {"command line D is ignored", stored(2), "D", std::nullopt, {false, false, false, false, false, 3, false}},
        {"command line never switches off",
         stored(2, true),
         "H",
         std::nullopt,
         {true, false, false, true, false, 3, false}},
        {"no overrides allowed",
         stored(1),
         "HNAST",
         "[que]\nQ_HINT=1\n",
         {false, false, false, false, false, 3, false}},
        {"INI not used with CMD_ 2",
         stored(2),
         "",
         "[test]\nT_STAT=1\n",
         {false, false, false, false, false, 3, false}},
        {"INI T_STAT=0 switches off",
         stored(3, true),
         "HS",
         "[test]\r\nT_STAT=0\r\n",
         {false, false, false, false, false, 3, false}},
        {"INI empty value is true", stored(3), "", "[que]\nQ_HINT=\n", {true, false, false, false, false, 3, false}},
        {"INI key in the wrong section",
         stored(3),
         "",
         "[test]\nQ_HINT=1\n",
         {false, false, false, false, false, 3, false}},
        {"INI prefix and case of keys",
         stored(3),
         "",
         "[Test]\nt_stat = yes\nT_TIMEOUT=5\n[QUE]\nQ_AUTOMATIC=1\n",
         {false, false, true, true, true, 3, false}},
        {"INI values starting with 0",
         stored(3, true),
         "",
         "[test]\nT_STAT=0 off\nT_TIME=00\n[que]\nQ_HINT=10\n",
         {true, false, false, false, false, 3, false}},
        {"INI later lines win",
         stored(3),
         "",
         "[que]\nQ_HINT=1\nQ_HINT=0\nQ_AUTO=0\nQ_AUTO=1\n",
         {false, false, true, false, false, 3, false}},
        {"INI Q_NEXT forces one attempt",
         stored(3),
         "",
         "[que]\nQ_NEXT=1\n",
         {false, true, false, false, false, 0, false}},
        {"INI protocol ONLY_F",
         stored(3),
         "",
         "[protocol]\nONLY_F=1\n[test]\nno equals sign\n",
         {false, false, false, false, false, 3, true}},
        {"INI missing", stored(3), "", std::nullopt, {false, false, false, false, false, 3, false}},
        {"INI first section of a name counts",
         stored(3),
         "",
         "[que]\nQ_HINT=1\n[que]\nQ_AUTO=1\n",
         {true, false, false, false, false, 3, false}},
    };
    // Each case is copied because applySettingRules changes the table in place and the vector is
    // const.
    for (auto c : cases) {
        bool onlyF = false;
        // An ini of nullopt acts as no INI file, so with CMD_ 3 nothing changes; onlyF is written
        // only by [protocol] ONLY_F.
        applySettingRules(c.sett, c.partest, c.ini, onlyF);
        const Flags got{c.sett.L("Q_HINT"),
                        c.sett.L("Q_NEXT"),
                        c.sett.L("Q_AUTO"),
                        c.sett.L("T_STAT"),
                        c.sett.L("T_TIME"),
                        c.sett.I("Q_REP"),
                        onlyF};
        EXPECT_EQ(got.hint, c.expected.hint) << c.what;
        EXPECT_EQ(got.next, c.expected.next) << c.what;
        EXPECT_EQ(got.autoNext, c.expected.autoNext) << c.what;
        EXPECT_EQ(got.stat, c.expected.stat) << c.what;
        EXPECT_EQ(got.time, c.expected.time) << c.what;
        EXPECT_EQ(got.rep, c.expected.rep) << c.what;
        EXPECT_EQ(got.onlyF, c.expected.onlyF) << c.what;
        // Q_SEL is stored as 1 but comes back 2 in every case, whatever CMD_ allows.
        EXPECT_EQ(c.sett.I("Q_SEL"), 2) << c.what;
    }
}

// Points PATHTMP and PATHAPP at a fresh temporary folder, where the tests write tptl.dbf and
// Kvarton.ini. It also clears PARTEST and PRTONLYF so that no command-line letters or earlier
// protocol flag leak in. TearDown puts the three saved strings back in the order SetUp stored
// them.
class TestSetting : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = {st().PATHTMP, st().PATHAPP, st().PARTEST};
        st().PATHTMP = tmp.dir();
        st().PATHAPP = tmp.path().string();
        st().PARTEST.clear();
        st().PRTONLYF = false;
    }
    void TearDown() override {
        st().PATHTMP = saved_[0];
        st().PATHAPP = saved_[1];
        st().PARTEST = saved_[2];
        st().PRTONLYF = false;
    }
    static kv::core::GlobalState& st() { return kv::core::state(); }
    TempDir tmp;

private:
    // Holds PATHTMP, PATHAPP and PARTEST at indexes 0, 1 and 2.
    std::vector<std::string> saved_;
};

TEST_F(TestSetting, LoadsOverridesAndDeletesTheFile) {
    DbTable t = stored(3, true);
    t.setN(0, "STYLE_", 3);
    t.setN(0, "SIZE_SCR", 2);
    ASSERT_TRUE(writeDbf(tmp.file("tptl.dbf"), t));
    // CMD_ 3 lets the INI switch off the stored T_STAT and switch on the protocol flag.
    spit(tmp.file("Kvarton.ini"), "[test]\nT_STAT=0\n[protocol]\nONLY_F=yes\n");
    // A record left in TEST before loading, so the test can show that TESTSETTING empties TEST.
    st().TEST.append({});

    // A good load returns true; the checks after it show the file deleted, TEST emptied and the
    // INI applied.
    ASSERT_TRUE(TESTSETTING());
    EXPECT_FALSE(std::filesystem::exists(tmp.file("tptl.dbf")));
    EXPECT_EQ(st().TEST.recordCount(), 0u);
    EXPECT_FALSE(st().SETT.L("T_STAT"));
    EXPECT_TRUE(st().PRTONLYF);
    EXPECT_EQ(st().SETT.I("Q_SEL"), 2);
    EXPECT_EQ(st().SETT.C("TITLE_"), "Тестирование знаний"_w);
    // STYLE_ 3 picks ACOLORSTEST[2]; the other tests show STYLE_ n picking index n - 1.
    EXPECT_EQ(st().ACLR, st().ACOLORSTEST[2]);
}

TEST_F(TestSetting, OtherFieldWidthsAreAccepted) {
    // This table has only four fields, some wider than the defaults and Q_REP with two decimals,
    // and it still loads. The stored Q_NEXT true forces Q_REP from 2 to 0 even without a CMD_
    // field.
    DbTable t({{"STYLE_", 'N', 3, 0}, {"Q_NEXT", 'L', 1, 0}, {"Q_REP", 'N', 10, 2}, {"TITLE_", 'C', 20, 0}});
    t.appendBlank();
    t.setN(0, "STYLE_", 9);
    t.setL(0, "Q_NEXT", true);
    t.setN(0, "Q_REP", 2);
    ASSERT_TRUE(writeDbf(tmp.file("tptl.dbf"), t));
    ASSERT_TRUE(TESTSETTING());
    EXPECT_EQ(st().SETT.I("Q_REP"), 0);
    EXPECT_EQ(st().ACLR, st().ACOLORSTEST[8]);
}

// Deleted records are invisible: the settings are the first live record, and a table whose records are all
// deleted holds no settings.
TEST_F(TestSetting, DeletedRecordsAreInvisible) {
    DbTable t = stored(1);
    t.setN(0, "STYLE_", 5);
    t.setC(0, "TITLE_", "deleted");
    // Record 0 is deleted, so the appended record is the one loaded.
    t.setDeleted(0, true);
    const auto live = t.appendBlank();
    t.setN(live, "STYLE_", 3);
    t.setC(live, "TITLE_", "live");
    ASSERT_TRUE(writeDbf(tmp.file("tptl.dbf"), t));
    ASSERT_TRUE(TESTSETTING());
    EXPECT_EQ(st().SETT.recordCount(), 1u);
    EXPECT_EQ(st().SETT.C("TITLE_"), "live");
    EXPECT_EQ(st().ACLR, st().ACOLORSTEST[2]);

    // Created only now, so it records just the second load's messages.
    RecordingDialogs dialogs;
    t.setDeleted(live, true);
    ASSERT_TRUE(writeDbf(tmp.file("tptl.dbf"), t));
    EXPECT_FALSE(TESTSETTING());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // rfind with position 0 checks that the message starts with the damaged-file text.
    EXPECT_EQ(dialogs.messages[0].rfind("MSGMY:" + std::string("Файл настроек теста повреждён"_w), 0), 0u);
    EXPECT_EQ(st().SETT.recordCount(), 0u);
}

TEST_F(TestSetting, DamagedOrMissingFileGivesAMessage) {
    RecordingDialogs dialogs;
    // The fresh folder has no tptl.dbf yet, which gives the first message.
    EXPECT_FALSE(TESTSETTING());
    const auto bytes = serializeDbf(defaultSettingsTable());
    // A default table cut to its first 600 bytes gives the second message.
    spit(tmp.file("tptl.dbf"), bytes.substr(0, 600));
    EXPECT_FALSE(TESTSETTING());
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].rfind("MSGMY:" + std::string("Файл настроек теста повреждён"_w), 0), 0u);
    EXPECT_EQ(st().SETT.recordCount(), 0u);

    // A numeric setting beyond one digit is refused, not turned into an integer.
    for (const auto& [field, width, value] :
         {std::tuple{"STYLE_", 12, 99999999999.0}, std::tuple{"Q_REP", 2, -1.0}, std::tuple{"CMD_", 2, 10.0}}) {
        std::vector<kv::core::DbField> fields = settingsFields();
        for (auto& f : fields) {
            if (f.name == field) {
                f.width = width;
            }
        }
        DbTable t(fields);
        t.appendBlank();
        t.setN(0, field, value);
        ASSERT_TRUE(writeDbf(tmp.file("tptl.dbf"), t));
        // Cleared so each field's load must give exactly one message.
        dialogs.messages.clear();
        EXPECT_FALSE(TESTSETTING()) << field;
        ASSERT_EQ(dialogs.messages.size(), 1u) << field;
        // toUtf8 makes the message readable in the failure output.
        EXPECT_NE(dialogs.messages[0].find("число вне допустимых пределов в поле "_w + std::string(field)),
                  std::string::npos)
            << kv::core::toUtf8(dialogs.messages[0]);
        EXPECT_EQ(st().SETT.recordCount(), 0u) << field;
    }

    // A table whose field widths do not add up to its records is refused with the reason, naming the table.
    auto shifted = bytes;
    // Bytes 10 and 11 of a dBase header hold the record length, low byte first. Adding one to the
    // low byte makes the length one more than the field widths add up to.
    shifted[10] = static_cast<char>(shifted[10] + 1);
    spit(tmp.file("tptl.dbf"), shifted);
    dialogs.messages.clear();
    EXPECT_FALSE(TESTSETTING());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The message names the table in upper case, TPTL.dbf, although the file on disk is tptl.dbf.
    EXPECT_NE(dialogs.messages[0].find("TPTL.dbf: " + std::string("длина записи не совпадает с шириной полей"_w)),
              std::string::npos)
        << kv::core::toUtf8(dialogs.messages[0]);
}
