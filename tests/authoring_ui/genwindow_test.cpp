// The authoring window: its start from the settings table, the colour-scheme spinner, the build button's
// messages, the settings written from its controls, and a whole build from a document.

#include "authoring/ui/genwindow.h"
#include "core/cp1251.h"
#include "core/dbtable.h"
#include "core/fileio.h"
#include "core/state.h"
#include "formats/archive.h"
#include "formats/dbf.h"
#include "formats/resources.h"
#include "formats/settings.h"
#include "forms/forms.h"
#include "forms/msgbox.h"
#include "forms/qtdialogs.h"
#include "forms/testing.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace kv;
namespace forms = kv::forms;
namespace hooks = kv::forms::testhooks;
namespace ui = kv::authoring::ui;

// The name of the authoring window, used by every form call in these tests.
constexpr const char* kWin = "WinGen";

void write(const fs::path& p, const std::string& data) {
    // Written in binary mode so the bytes land unchanged. The stream is closed at the end of the
    // statement.
    std::ofstream(p, std::ios::binary) << data;
}

// The stored settings of the fixture: every value differs from the built-in default.
core::DbTable storedSettings() {
    // The table starts from the defaults and changes every field the window shows. A control left
    // at its default therefore proves the table was not read; STYLE_ 7, for one, must show as
    // scheme 7.
    core::DbTable t = formats::defaultSettingsTable();
    t.setN(0, "STYLE_", 7);
    t.setN(0, "SIZE_SCR", 4);
    t.setN(0, "Q_MIX", 2);
    t.setN(0, "Q_IND", 3);
    t.setN(0, "Q_REP", 2);
    t.setN(0, "CMD_", 3);
    for (const char* f : {"T_TIME", "Q_AUTO", "Q_NEXT", "Q_HINT", "T_STAT", "T_SECT", "P_SSET"}) {
        t.setL(0, f, true);
    }
    t.setC(0, "TITLE_", "Зачёт по физике"_w);
    return t;
}

// Each test gets a fresh application folder, so TPTL.dbf and READYTEST are made there. File choice
// and document opening are replaced by recorders. Every modal window passes through one hook,
// which reads and closes message boxes and hands any other window to onModal_.
class GenWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name in the folder keeps one test's files apart from another's within the same
        // process.
        dir_ = fs::temp_directory_path() / ("kv_genwin_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "tmp");
        auto& g = core::state();
        g.PATHAPP = dir_.string();
        g.PATHTMP = (dir_ / "tmp").string() + "/";
        // An empty SETT makes the next open read the table from disk rather than use a table left
        // by an earlier test.
        g.SETT = core::DbTable();
        g.dialogs = &dialogs_;
        // Only recorded: tests check that it stays empty, to show that logs and help are shown by
        // the program itself.
        services_.openDocument = [this](const std::string& path) { opened_.push_back(path); };
        // Records "description|patterns|folder" with the description in UTF-8 and returns answer_.
        // An empty answer stands for a cancelled choice.
        services_.chooseFile = [this](const std::string& description, const std::string& patterns,
                                      const std::string& folder) {
            asked_.push_back(core::toUtf8(description) + "|" + patterns + "|" + folder);
            return answer_;
        };
        // Every message box is read and closed as soon as it opens.
        hooks::onModalOpen([this](const std::string& window) {
            if (window == "WinMsg") {
                // The message's lines (as the box counts them, before it wraps them), joined by line feeds.
                std::string lines;
                // The lines come from the text the box was given, split as the box counts them
                // before wrapping. Expected messages are therefore written with line feeds
                // whatever the box width.
                for (const auto& line : forms::msgBoxLayout(dialogs_.lastText, forms::msgFontWidth).lines) {
                    lines += (lines.empty() ? "" : "\n") + line;
                }
                messages_.push_back(core::toUtf8(lines));
                // Pressing the first button closes the box, so the code that opened it goes on.
                hooks::click("WinMsg", "But1");
            } else if (onModal_) {
                onModal_(window);
            }
        });
    }
    void TearDown() override {
        // The hook is cleared first, so windows closed during teardown run no test code.
        hooks::onModalOpen({});
        if (forms::isWindowDefined(kWin)) {
            forms::releaseWindow(kWin);
        }
        forms::pumpEvents();
        auto& g = core::state();
        g.dialogs = nullptr;
        // Some tests point programFile at a stub script inside the folder that is about to be
        // removed.
        g.programFile.clear();
        fs::remove_all(dir_);
    }

    // Starts the window as the program does, without entering its event loop.
    void open() {
        // A failed ASSERT here returns only from open(), not from the test, so a test calling it
        // may carry on after a failed start.
        ASSERT_TRUE(ui::prepareAuthoringState());
        ASSERT_TRUE(ui::defineGenWindow(services_));
    }
    forms::Value value(const char* control) const { return forms::getValue(control, kWin); }
    void set(const char* control, const forms::Value& v) { forms::setValue(control, kWin, v); }
    void build() {
        messages_.clear();
        // Messages from earlier builds are dropped, so each build's messages are checked on their
        // own.
        hooks::click(kWin, "ButCreate");
    }

    // The program's own boxes, remembering the text of the last one.
    struct Dialogs : forms::QtDialogs {
        std::string lastText;
        // Keeps the text before the real box opens, so the hook, which runs while the box is open,
        // can read it.
        int MSGMY(std::string_view text, const std::vector<std::string>& buttons) override {
            lastText = text;
            return QtDialogs::MSGMY(text, buttons);
        }
    };

    fs::path dir_;
    Dialogs dialogs_;
    ui::GenWindowServices services_;
    std::vector<std::string> opened_, asked_, messages_;
    std::string answer_;
    std::function<void(const std::string&)> onModal_;
};

TEST_F(GenWindowTest, StartsWithTheStoredSettingsAndTheAuthoringState) {
    ASSERT_TRUE(formats::writeDbf((dir_ / "TPTL.dbf").string(), storedSettings()));
    open();
    const auto& g = core::state();
    EXPECT_TRUE(fs::is_directory(dir_ / "READYTEST"));
    // Both folder paths end with a slash, and CFILEZIP is placed in the scratch folder.
    EXPECT_EQ(g.PATHRESULT, (dir_ / "READYTEST").string() + "/");
    EXPECT_EQ(g.CFILEZIP, g.PATHTMP + "merge");
    EXPECT_EQ(g.projectFolder, dir_.string() + "/");
    EXPECT_EQ(g.ACLR, core::kAuthoringScheme);
    EXPECT_EQ(forms::GETPROPERTY(kWin, "Title").toString(), "Kvarton-QZ  v.3.5");

    for (const char* check : {"chkTimer", "chkAuto", "chkNext", "chkHint", "chkStat", "chkSect", "chkPrtS"}) {
        EXPECT_TRUE(value(check).toBool()) << check;
    }
    // cboOle and rgrDM have no field set in storedSettings and start at 1; the other controls
    // mirror the stored values.
    const std::pair<const char*, int> combos[] = {{"cboMix", 2}, {"cboInd", 3}, {"cboRep", 2},   {"cboOle", 1},
                                                  {"cboScr", 4}, {"cboCmd", 3}, {"spnStyle", 7}, {"rgrDM", 1}};
    for (const auto& [control, expected] : combos) {
        EXPECT_EQ(value(control).toInt(), expected) << control;
    }
    EXPECT_EQ(value("txtTitle").toString(), "Зачёт по физике"_w);
    EXPECT_EQ(forms::GETPROPERTY(kWin, "cboScr", "DisplayValue").toString(), " Во весь экран"_w);
    EXPECT_EQ(forms::GETPROPERTY(kWin, "cboCmd", "DisplayValue").toString(), " INI - файл"_w);
    EXPECT_EQ(forms::GETPROPERTY(kWin, "LblStyle", "Caption").toString(), "7-я схема"_w);
    // The sample colour is taken from scheme STYLE_ − 1 at index 2, so style 7 reads
    // ACOLORSTEST[6][2].
    EXPECT_EQ(forms::GETPROPERTY(kWin, "LblStyle", "BackColor").toColor(), g.ACOLORSTEST[6][2]);
    EXPECT_FALSE(forms::GETPROPERTY(kWin, "LblPr", "Visible").toBool());
    EXPECT_EQ(value("txtFP1").toString(), "");
}

TEST_F(GenWindowTest, AMissingSettingsTableIsCreatedFromTheDefault) {
    open();
    ASSERT_TRUE(fs::exists(dir_ / "TPTL.dbf"));
    // A missing table is written byte for byte from the built-in resource.
    EXPECT_EQ(core::readFile((dir_ / "TPTL.dbf").string()), formats::builtinResource("TPTL", "SETT"));
    const core::DbTable d = formats::defaultSettingsTable();
    EXPECT_EQ(value("spnStyle").toInt(), d.I("STYLE_"));
    EXPECT_EQ(value("cboScr").toInt(), d.I("SIZE_SCR"));
    EXPECT_EQ(value("chkHint").toBool(), d.L("Q_HINT"));
    EXPECT_EQ(value("txtTitle").toString(), d.C("TITLE_"));
}

TEST_F(GenWindowTest, TheSpinnerSetsItsSampleAtOnceAndStaysWithinTheSchemes) {
    open();
    const auto& schemes = core::state().ACOLORSTEST;
    set("spnStyle", 3);
    EXPECT_EQ(forms::GETPROPERTY(kWin, "LblStyle", "Caption").toString(), "3-я схема"_w);
    EXPECT_EQ(forms::GETPROPERTY(kWin, "LblStyle", "BackColor").toColor(), schemes[2][2]);

    auto* spin = qobject_cast<QAbstractSpinBox*>(forms::widgetOf(kWin, "spnStyle"));
    ASSERT_NE(spin, nullptr);
    set("spnStyle", 9);
    // At 9 a step up stays at 9, and at 1 a step down stays at 1, so the spinner keeps to the
    // range 1 to 9.
    spin->stepUp();
    EXPECT_EQ(value("spnStyle").toInt(), 9);
    EXPECT_EQ(forms::GETPROPERTY(kWin, "LblStyle", "Caption").toString(), "9-я схема"_w);
    set("spnStyle", 1);
    spin->stepDown();
    EXPECT_EQ(value("spnStyle").toInt(), 1);
    // A step updates the sample at once: stepping from 1 up to 2 gives scheme 2 and colour
    // schemes[1][2].
    spin->stepUp();
    EXPECT_EQ(forms::GETPROPERTY(kWin, "LblStyle", "Caption").toString(), "2-я схема"_w);
    EXPECT_EQ(forms::GETPROPERTY(kWin, "LblStyle", "BackColor").toColor(), schemes[1][2]);
}

TEST_F(GenWindowTest, TheFolderButtonsAskInTheApplicationFolderAndFillTheirBox) {
    open();
    // Each box holds its own tool button, and clicking it runs the window's file choice.
    auto press = [](const char* box) { forms::widgetOf(kWin, box)->findChild<QToolButton*>()->click(); };
    const std::string app = dir_.string();
    answer_ = (dir_ / "physics.docx").string();
    press("txtFP1");
    EXPECT_EQ(value("txtFP1").toString(), answer_);
    EXPECT_EQ(core::state().CFILETEST, answer_);
    answer_ = (dir_ / "template.rtf").string();
    press("txtFPrt");
    EXPECT_EQ(value("txtFPrt").toString(), answer_);
    EXPECT_EQ(core::state().CFILEPROT, answer_);
    answer_.clear(); // cancelled: the box keeps its text, the chosen name is empty
    press("txtFP2");
    EXPECT_EQ(value("txtFP2").toString(), "");
    EXPECT_EQ(core::state().CFILETEST, "");
    // Each box asks with its own description and pattern, and all three ask in the application
    // folder itself (PATHAPP, without a trailing slash).
    EXPECT_EQ(asked_,
              (std::vector<std::string>{"Файл теста (doc, docx, odt, rtf)|*.doc *.docx *.odt *.rtf|" + app,
                                        "Файл протокола  (rtf)|*.rtf|" + app, "Файл теста  (pkd)|*.pkd|" + app}));
}

TEST_F(GenWindowTest, LabelsStandOnTheLineOfTheBoxesBesideThem) {
    open();
    for (const auto& [label, box] : std::vector<std::pair<const char*, const char*>>{{"Lbl1", "txtFPrt"},
                                                                                     {"LblMix", "cboMix"},
                                                                                     {"LblInd", "cboInd"},
                                                                                     {"LblCmd", "cboCmd"},
                                                                                     {"Lbl12", "LblStyle"}}) {
        const QRect l = forms::widgetOf(kWin, label)->geometry();
        const QRect b = forms::widgetOf(kWin, box)->geometry();
        // A label and its box are in line when their centres differ by at most one pixel.
        EXPECT_LE(std::abs(l.center().y() - b.center().y()), 1) << label;
    }
}

TEST_F(GenWindowTest, TheHelpButtonOpensTheHelpInTheProgramItself) {
    open();
    std::vector<std::string> shown;
    // The help window is recorded and released so that the click returns.
    onModal_ = [&](const std::string& window) {
        shown.push_back(window);
        forms::releaseWindow(window);
    };
    hooks::click(kWin, "ButShow");
    EXPECT_EQ(shown, std::vector<std::string>{"WinHelp"});
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(opened_.empty()) << "no desktop handler is asked";
}

TEST_F(GenWindowTest, TheBuildButtonNamesAMissingSourceAndLooksOnlyAtTheChosenBox) {
    open();
    write(dir_ / "real.pkd", "not an archive");
    write(dir_ / "real.docx", "not a document");
    struct Case {
        int source;
        std::string doc, pkd, message;
    };
    // Source 1 reads only txtFP1 and source 2 only txtFP2, so a filled box for the other source
    // changes nothing. Blank text counts as no file, and a pkd file that is not an archive gets
    // the format message.
    const Case cases[] = {
        {1, "", (dir_ / "real.pkd").string(), "Не был выбран файл теста."},
        {1, "   ", "", "Не был выбран файл теста."},
        {1, (dir_ / "absent.docx").string(), "", "Отсутствует файл теста."},
        {2, (dir_ / "real.docx").string(), "", "Не был выбран файл теста (pkd)."},
        {2, "", (dir_ / "absent.pkd").string(), "Отсутствует файл теста (pkd)."},
        {2, "", (dir_ / "real.pkd").string(), "Не файл теста Pelkorin-QZ (pkd)"},
    };
    for (const Case& c : cases) {
        set("rgrDM", c.source);
        set("txtFP1", c.doc);
        set("txtFP2", c.pkd);
        build();
        EXPECT_EQ(messages_, std::vector<std::string>{c.message}) << c.source << " " << c.doc << c.pkd;
    }
    // No case got past the checks, so there is no merge file and nothing in READYTEST.
    EXPECT_FALSE(fs::exists(dir_ / "merge"));
    EXPECT_TRUE(fs::is_empty(dir_ / "READYTEST"));
    EXPECT_TRUE(opened_.empty());
}

// A file chosen in a folder named with "é", Cyrillic letters and blanks is shown and built from as it is.
TEST_F(GenWindowTest, AChosenFileOfAnyNameBuilds) {
    // A shell script that exits 0 serves as programFile. The build output appears in READYTEST as
    // the file's stem followed by "_1".
    write(dir_ / "prog", "#!/bin/sh\nexit 0\n");
    fs::permissions(dir_ / "prog", fs::perms(0755));
    core::state().programFile = (dir_ / "prog").string();
    fs::create_directories(dir_ / "café Тест");
    const std::string pkd = (dir_ / "café Тест" / "Алгебра é.pkd").string();
    // A pkd archive with one entry and a comment that the build accepts.
    formats::CREATEARHFILE(pkd, {"~testd" + std::string(14, ' ') + "index"}, false,
                           std::string_view("Algebra:Pelkorin-QZ=1"));
    open();
    set("rgrDM", 2);
    answer_ = pkd;
    forms::widgetOf(kWin, "txtFP2")->findChild<QToolButton*>()->click();
    EXPECT_EQ(forms::widgetOf(kWin, "txtFP2")->findChild<QLineEdit*>()->text(), QString::fromStdString(pkd));
    EXPECT_EQ(core::state().CFILETEST, pkd);
    build();
    EXPECT_TRUE(fs::exists(dir_ / "READYTEST" / "Алгебра é_1"));
    ASSERT_EQ(messages_.size(), 1u);
    // Only the head of the message is compared, since the rest is the output path.
    EXPECT_TRUE(messages_[0].starts_with("Исполняемый тест создан!\n")) << messages_[0];
}

TEST_F(GenWindowTest, CreatesettCopiesTheControlsAndABuildStoresThemForTheNextStart) {
    open();
    set("spnStyle", 4);
    set("cboScr", 5);
    set("cboMix", 1);
    set("cboInd", 2);
    set("chkTimer", true);
    set("cboRep", 3);
    set("chkAuto", false);
    set("chkHint", true);
    set("chkNext", true);
    set("chkStat", false);
    set("chkSect", true);
    set("chkPrtS", false);
    set("cboCmd", 2);
    set("txtTitle", "Итоговый тест"_w);

    auto expectWindowValues = [](const core::DbTable& t) {
        EXPECT_EQ(t.I("STYLE_"), 4);
        EXPECT_EQ(t.I("SIZE_SCR"), 5);
        EXPECT_EQ(t.I("Q_MIX"), 1);
        EXPECT_EQ(t.I("Q_IND"), 2);
        EXPECT_TRUE(t.L("T_TIME"));
        EXPECT_EQ(t.I("Q_REP"), 3);
        EXPECT_FALSE(t.L("Q_AUTO"));
        EXPECT_TRUE(t.L("Q_HINT"));
        EXPECT_TRUE(t.L("Q_NEXT"));
        EXPECT_FALSE(t.L("T_STAT"));
        EXPECT_TRUE(t.L("T_SECT"));
        EXPECT_FALSE(t.L("P_SSET"));
        EXPECT_EQ(t.I("CMD_"), 2);
        EXPECT_EQ(t.C("TITLE_"), "Итоговый тест"_w);
    };
    core::DbTable direct = formats::defaultSettingsTable();
    direct.setL(0, "P_READ", true);
    // With true, P_ISET is set as well.
    ui::CREATESETT(direct, true);
    expectWindowValues(direct);
    EXPECT_TRUE(direct.L("P_ISET"));
    EXPECT_TRUE(direct.L("P_READ")); // a field the window does not show keeps its value

    // A build from a Pelkorin test file writes the values into "TPTL.dbf".
    write(dir_ / "prog", "#!/bin/sh\nexit 0\n");
    fs::permissions(dir_ / "prog", fs::perms(0755));
    core::state().programFile = (dir_ / "prog").string();
    const std::string pkd = (dir_ / "Algebra.pkd").string();
    formats::CREATEARHFILE(pkd, {"~testd" + std::string(14, ' ') + "index"}, false,
                           std::string_view("Algebra:Pelkorin-QZ=1"));
    set("rgrDM", 2);
    set("txtFP2", "  " + pkd + " ");
    // The blanks around the pkd path in the box are ignored.
    build();
    const std::string exe = (dir_ / "READYTEST" / "Algebra_1").string();
    EXPECT_EQ(messages_, std::vector<std::string>{"Исполняемый тест создан!\n" + exe});
    EXPECT_TRUE(fs::exists(exe));
    EXPECT_FALSE(fs::exists(dir_ / "merge"));
    const auto stored = formats::readDbf((dir_ / "TPTL.dbf").string());
    ASSERT_TRUE(stored.has_value());
    expectWindowValues(*stored);
    // The table stored by the build keeps P_ISET false.
    EXPECT_FALSE(stored->L("P_ISET"));

    // The next start shows the values of the last build; the output format starts over at the executable.
    set("cboOle", 2);
    // Releasing the window and clearing SETT makes the next open a fresh start that reads
    // TPTL.dbf.
    forms::releaseWindow(kWin);
    core::state().SETT = core::DbTable();
    open();
    // The cboOle value of 2 set before the release is not stored, so it comes back as 1.
    EXPECT_EQ(value("cboOle").toInt(), 1);
    core::DbTable shown = formats::defaultSettingsTable();
    // Copying the reopened controls gives back the values of the last build.
    ui::CREATESETT(shown, false);
    expectWindowValues(shown);
}

// A whole build through the window from a converted document: the summary, the busy label, the test program,
// the log opened for the author and the converter's scratch files removed. Needs LibreOffice.
TEST_F(GenWindowTest, BuildsATestFromADocument) {
    // Skipped when soffice is not on the PATH.
    if (QStandardPaths::findExecutable("soffice").isEmpty()) {
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    open();
    write(dir_ / "prog", "#!/bin/sh\nexit 0\n");
    fs::permissions(dir_ / "prog", fs::perms(0755));
    core::state().programFile = (dir_ / "prog").string();
    const fs::path doc = dir_ / "worked_example.docx";
    fs::copy_file(fs::path(KV_SOURCE_DIR) / "tests/fixtures/worked_example.docx", doc);
    const char* shots = std::getenv("KV_SCREENSHOT_DIR");
    bool busyShown = false;
    std::vector<std::string> logs; // the head of each validation log window shown
    // While WinInfo is open, the busy label's state is taken and butApp lets the build go on. Each
    // WinLog records its status line and is then closed.
    onModal_ = [&](const std::string& window) {
        if (window == "WinInfo") {
            busyShown = forms::GETPROPERTY(kWin, "LblPr", "Visible").toBool();
            if (shots) {
                forms::widgetOf("WinInfo")->grab().save(QString(shots) + "/WinInfo_build.png");
            }
            hooks::click("WinInfo", "butApp");
        } else if (window == "WinLog") {
            logs.push_back(core::toUtf8(forms::GETPROPERTY("WinLog", "lblStatus", "Caption").toString()));
            hooks::click("WinLog", "butClose");
        }
    };
    set("txtFP1", doc.string());
    set("chkStat", true);
    set("txtTitle", "Пример"_w);
    build();
    const std::string exe = (dir_ / "READYTEST" / "worked_example_1").string();
    EXPECT_EQ(messages_, std::vector<std::string>{"Исполняемый тест создан!\n" + exe});
    EXPECT_TRUE(busyShown);
    // The busy label is hidden again once the build is over.
    EXPECT_FALSE(forms::GETPROPERTY(kWin, "LblPr", "Visible").toBool());
    EXPECT_TRUE(fs::exists(exe));
    EXPECT_EQ(logs, std::vector<std::string>{"Тест создан."});
    EXPECT_TRUE(opened_.empty()) << "the log is shown by the program itself";
    EXPECT_EQ(core::state().CFILETEST, doc.string());
    EXPECT_FALSE(fs::exists(dir_ / "merge"));
    // The converter's scratch html file is removed, and its media folder is either gone or empty.
    EXPECT_FALSE(fs::exists(dir_ / "tmp" / "tw.html"));
    EXPECT_TRUE(!fs::exists(dir_ / "tmp" / "tw.files") || fs::is_empty(dir_ / "tmp" / "tw.files"));
    const auto stored = formats::readDbf((dir_ / "TPTL.dbf").string());
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->L("T_STAT"));
    EXPECT_EQ(stored->C("TITLE_"), "Пример"_w);

    // The same document exported as a Pelkorin test file: no program, the settings table left alone.
    set("cboOle", 2);
    set("chkStat", false);
    // With cboOle at 2 the test is exported as a pkd. T_STAT stays true in TPTL.dbf even though
    // chkStat was cleared, because this build leaves the settings table alone.
    build();
    const std::string pkd = (dir_ / "READYTEST" / "worked_example.pkd").string();
    EXPECT_EQ(messages_, std::vector<std::string>{"Тест для Pelkorin-QZ создан!\n" + pkd});
    EXPECT_TRUE(fs::exists(pkd));
    EXPECT_FALSE(fs::exists(dir_ / "READYTEST" / "worked_example_2"));
    EXPECT_TRUE(formats::readDbf((dir_ / "TPTL.dbf").string())->L("T_STAT"));

    // A document whose keys no candidate can answer right: the test is kept and a warning lists the questions.
    for (const char* name : {"key_traps.docx", "trap_plan.png", "trap_sound.wav"}) {
        // The document and the media it names are copied into the folder beside each other.
        fs::copy_file(fs::path(KV_SOURCE_DIR) / "tests/fixtures" / name, dir_ / name);
    }
    set("txtFP1", (dir_ / "key_traps.docx").string());
    build();
    const std::string traps = (dir_ / "READYTEST" / "key_traps.pkd").string();
    // There are two messages: the export itself, then a warning naming question 5 among those no
    // answer can satisfy.
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[0], "Тест для Pelkorin-QZ создан!\n" + traps);
    EXPECT_TRUE(
        messages_[1].starts_with("Тест создан, но в нём есть вопросы, на которые участник не сможет ответить верно:\n"))
        << messages_[1];
    EXPECT_NE(messages_[1].find("\nВопрос 5 «"), std::string::npos) << messages_[1];
    EXPECT_TRUE(fs::exists(traps));
}

// A document with errors: "Тест не создан!", then the log in the program's own window, decoded, whatever the
// desktop offers. Needs LibreOffice.
TEST_F(GenWindowTest, AFailedBuildShowsItsLogInTheProgramsOwnWindow) {
    if (QStandardPaths::findExecutable("soffice").isEmpty()) {
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    open();
    const fs::path doc = dir_ / "log_errors.docx";
    fs::copy_file(fs::path(KV_SOURCE_DIR) / "tests/fixtures/log_errors.docx", doc);
    const char* shots = std::getenv("KV_SCREENSHOT_DIR");
    std::string shown, status;
    onModal_ = [&](const std::string& window) {
        if (window == "WinInfo") {
            // butApp lets the build go on; from the log window its text and status line are kept.
            hooks::click("WinInfo", "butApp");
        } else if (window == "WinLog") {
            shown = qobject_cast<QTextEdit*>(forms::widgetOf("WinLog", "rtxLog"))->toPlainText().toStdString();
            status = core::toUtf8(forms::GETPROPERTY("WinLog", "lblStatus", "Caption").toString());
            if (shots) {
                forms::widgetOf("WinLog")->grab().save(QString(shots) + "/authlog-log-window.png");
            }
            hooks::click("WinLog", "butClose");
        }
    };
    set("txtFP1", doc.string());
    build();
    EXPECT_EQ(messages_, std::vector<std::string>{"Тест не создан!"});
    // The status line counts the faults in the log, which is 3 here.
    EXPECT_EQ(status, "Тест не создан. Ошибок в журнале: 3 (выделены красным).");
    EXPECT_NE(shown.find("Тест: Физика: контрольная"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Файл проекта: " + doc.string()), std::string::npos) << shown;
    EXPECT_NE(shown.find(" Ошибка!  Отсутствует секция [DETAIL]"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" Ошибка!  Отсутствует файл звука удар.wav"), std::string::npos) << shown;
    EXPECT_TRUE(opened_.empty()) << "nothing is handed to the desktop";
    // A failed build leaves READYTEST empty.
    EXPECT_TRUE(fs::is_empty(dir_ / "READYTEST"));
}

// A document held by LibreOffice on another computer: refused before any conversion, the hidden lock file named.
TEST_F(GenWindowTest, ADocumentHeldByLibreOfficeIsRefusedWithItsLockFileNamed) {
    open();
    const fs::path doc = dir_ / "physics.docx";
    write(doc, "not converted");
    // LibreOffice's lock file sits beside the document and is named ".~lock." plus the document
    // name plus "#". Its comma-separated fields supply the user, computer and time quoted in the
    // message.
    const fs::path lock = dir_ / ".~lock.physics.docx#";
    write(lock, ",anna,teacher-pc,13.12.2026 09:30,file:///home/anna/.config/libreoffice/4;");
    const char* shots = std::getenv("KV_SCREENSHOT_DIR");
    // When screenshots are wanted, the fixture hook is replaced by one that also saves the box. It
    // clicks But1 in whatever window opens.
    if (shots) {
        hooks::onModalOpen([&](const std::string& window) {
            std::string lines;
            for (const auto& line : forms::msgBoxLayout(dialogs_.lastText, forms::msgFontWidth).lines) {
                lines += (lines.empty() ? "" : "\n") + line;
            }
            messages_.push_back(core::toUtf8(lines));
            forms::widgetOf(window)->grab().save(QString(shots) + "/authlog-lock-message.png");
            hooks::click(window, "But1");
        });
    }
    set("txtFP1", doc.string());
    build();
    // The document is refused before any conversion with one message naming the lock file and what
    // to do, and READYTEST stays empty.
    EXPECT_EQ(messages_, std::vector<std::string>{
                             "Файл теста открыт другой программой.\nФайл блокировки LibreOffice:\n" + lock.string() +
                             "\nДокумент открыт пользователем anna на компьютере teacher-pc "
                             "(13.12.2026 09:30).\nЗакройте документ в LibreOffice и повторите.\n"
                             "Если LibreOffice там уже не работает, удалите этот файл блокировки "
                             "(он скрытый) и повторите."});
    EXPECT_TRUE(fs::is_empty(dir_ / "READYTEST"));
}

TEST_F(GenWindowTest, AnOutputFolderThatCannotBeMadeIsNamed) {
    // A plain file named READYTEST occupies the path of the output folder.
    write(dir_ / "READYTEST", "a file in the way");
    // Called without open(), so the failure message reaches the test through the fixture hook.
    EXPECT_FALSE(ui::prepareAuthoringState());
    EXPECT_EQ(messages_, std::vector<std::string>{"Не удалось создать папку для готовых тестов:\n" +
                                                  (dir_ / "READYTEST").string() + "/"});
}

TEST_F(GenWindowTest, TheAuthoringModeRunsUntilTheWindowIsClosed) {
    bool wasOpen = false;
    // Runs once CREATETEST's event loop starts. It notes that the window is up and closes it as a
    // user would, which ends CREATETEST.
    QTimer::singleShot(0, [&] {
        wasOpen = forms::isWindowDefined(kWin);
        hooks::closeInteractively(kWin);
    });
    ui::CREATETEST();
    EXPECT_TRUE(wasOpen);
    EXPECT_FALSE(forms::isWindowDefined(kWin));
    // The authoring mode also creates the settings table.
    EXPECT_TRUE(fs::exists(dir_ / "TPTL.dbf"));
}

// Not a check: a picture of the window for a person to look at, when KV_SCREENSHOT_DIR is set.
TEST_F(GenWindowTest, Screenshot) {
    const char* shots = std::getenv("KV_SCREENSHOT_DIR");
    if (!shots) {
        GTEST_SKIP() << "KV_SCREENSHOT_DIR is not set";
    }
    open();
    // The window is shown and events are processed so the picture has the laid-out window.
    forms::widgetOf(kWin)->show();
    forms::pumpEvents();
    forms::widgetOf(kWin)->grab().save(QString(shots) + "/WinGen.png");
    // The busy label is shown for the second picture, then hidden again.
    forms::SETPROPERTY(kWin, "LblPr", "Visible", true);
    set("txtFP1", "/home/author/Физика.docx"_w);
    forms::widgetOf(kWin)->grab().save(QString(shots) + "/WinGen_busy.png");
    forms::SETPROPERTY(kWin, "LblPr", "Visible", false);

    // The indication list open: every item whole. The list is a window of its own, so the screen is taken.
    auto* ind = qobject_cast<QComboBox*>(forms::widgetOf(kWin, "cboInd"));
    ind->showPopup();
    forms::pumpEvents();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The popup list is a separate window, so the area covering both windows is taken from the
        // screen.
        const QRect frame = forms::widgetOf(kWin)->frameGeometry().united(ind->view()->window()->geometry());
        screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
            .save(QString(shots) + "/WinGen_list.png");
    }
    ind->hidePopup();
}

} // namespace
