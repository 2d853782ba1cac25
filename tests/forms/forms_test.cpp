// The form layer: names, misuse reports, modal windows over timers, scaling and the control kinds.

#include "core/cp1251.h"
#include "core/qtext.h"
#include "core/state.h"
#include "forms/forms.h"
#include "forms/recordsource.h"
#include "forms/rtftext.h"
#include "forms/testing.h"
#include "recording_dialogs.h"
#include "support/russian_locale.h"

#include <gtest/gtest.h>
#include <memory>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

using namespace kv::forms;

namespace {

// Releases whatever a test left defined, so each test starts with no live windows.
class Forms : public ::testing::Test {
protected:
    // Empties the messages that recorder() holds, so each test checks only its own reports.
    void SetUp() override { recorder().messages.clear(); }
    void TearDown() override {
        // Clears the modal hook so that a hook which captured a finished test's locals is never
        // called again.
        testhooks::onModalOpen({});
        // Releases each window name these tests use, if it is still defined.
        for (const char* w : {"WinT", "WinMain", "WinModal", "WinPanel", "WinS"}) {
            if (isWindowDefined(w)) {
                releaseWindow(w);
            }
        }
        // Runs pending events so the windows released here are gone before the next test.
        pumpEvents();
    }
    // Defines main window WinT with an image, a button and a text box. The ASSERT inside returns
    // only from this helper.
    static void defineSimple() {
        WindowDef w{.name = "WinT", .kind = WindowKind::Main, .width = 400, .height = 300};
        w.controls = {
            image("ImgPlan", 10, 10, 50, 50),
            button("butGo", 10, 70, 80, 25).caption("Go"),
            textBox("txtFio", 10, 100, 200, 22),
        };
        ASSERT_TRUE(defineWindow(w));
    }
};

TEST_F(Forms, NamesOfWindowsControlsPropertiesAndMethodsIgnoreCase) {
    defineSimple();
    EXPECT_TRUE(isWindowDefined("WINT"));
    EXPECT_TRUE(isControlDefined("imgPlan", "wint"));
    struct Case {
        const char *window, *control, *setName, *getName;
    };
    // Each case writes Enabled through differently cased window, control and property names, then
    // reads it back through WinT to show that all of them reach the same control.
    const Case cases[] = {
        {"WinT", "ImgPlan", "ENABLED", "Enabled"},
        {"wint", "imgPlan", "Enabled", "enabled"},
        {"WINT", "BUTGO", "enabled", "ENABLED"},
    };
    for (const Case& c : cases) {
        SETPROPERTY(c.window, c.control, c.setName, false);
        EXPECT_FALSE(GETPROPERTY("WinT", c.control, c.getName).toBool()) << c.control << " " << c.setName;
        SETPROPERTY(c.window, c.control, c.setName, true);
        EXPECT_TRUE(GETPROPERTY("WinT", c.control, c.getName).toBool()) << c.control << " " << c.setName;
    }
    // The Caption property keeps the CRLF as given, while the push button shows it with a plain
    // newline.
    SETPROPERTY("WinT", "butgo", "CAPTION", "Two\r\nlines");
    EXPECT_EQ(GETPROPERTY("WinT", "butGo", "Caption").toString(), "Two\r\nlines");
    EXPECT_EQ(qobject_cast<QPushButton*>(widgetOf("WinT", "butGo"))->text(), "Two\nlines");
    SETPROPERTY("WinT", "TXTFIO", "value", "Ivanov");
    // getValue takes the control name first and the window second, the reverse of GETPROPERTY.
    EXPECT_EQ(getValue("txtfio", "WinT").toString(), "Ivanov");
    // The release method removes the control from its window.
    DOMETHOD("wint", "IMGPLAN", "release");
    EXPECT_FALSE(isControlDefined("ImgPlan", "WinT"));
    // None of the mixed-case uses counted as misuse.
    EXPECT_TRUE(recorder().messages.empty());
}

TEST_F(Forms, MisuseIsReportedWithTheNamesAndDoesNothing) {
    defineSimple();
    // The name differs from WinT only in case, so this is a duplicate window.
    WindowDef again{.name = "wint"};
    EXPECT_FALSE(defineWindow(again));
    EXPECT_FALSE(defineControl("WinT", label("BUTGO", 0, 0, 10, 10)));
    // A missing control reads as an empty Value.
    EXPECT_EQ(GETPROPERTY("WinT", "lblNone", "Value"), Value{});
    SETPROPERTY("WinNone", "lblNone", "Value", 1);
    // releaseControl takes the control, then the window. This fifth misuse is counted, but its
    // text is not checked.
    releaseControl("lblNone", "WinT");
    ASSERT_EQ(recorder().messages.size(), 5u);
    EXPECT_NE(recorder().messages[0].find("wint"), std::string::npos);
    EXPECT_NE(recorder().messages[1].find("BUTGO"), std::string::npos);
    EXPECT_NE(recorder().messages[1].find("WinT"), std::string::npos);
    EXPECT_NE(recorder().messages[2].find("lblNone"), std::string::npos);
    EXPECT_NE(recorder().messages[2].find("WinT"), std::string::npos);
    EXPECT_NE(recorder().messages[3].find("WinNone"), std::string::npos);
    EXPECT_TRUE(isControlDefined("butGo", "WinT")); // the first definition stays
}

// A timer handler of the main window opens a modal window: the main window takes no input while it is
// open, the main window's timers keep ticking, and the handler goes on after the release.
TEST_F(Forms, ModalWindowFromTimerBlocksMainAndHandlerContinues) {
    std::vector<std::string> log;
    int ticks = 0, mainClicks = 0;
    WindowDef main{.name = "WinMain", .kind = WindowKind::Main, .width = 300, .height = 200};
    main.controls = {
        button("butMain", 10, 10, 100, 25).caption("Main").onAction([&] { ++mainClicks; }),
        timer("tmrOpen", 3600000).onTick([&] {
            log.push_back("open");
            WindowDef modal{.name = "WinModal", .kind = WindowKind::Modal, .width = 200, .height = 100};
            modal.controls = {button("butClose", 10, 10, 80, 25).onAction([] { releaseWindow("WinModal"); })};
            defineWindow(modal);
            // Activating a modal window returns only once it is released, so the "after modal"
            // entry comes after butClose is pressed.
            activate("WinModal");
            log.push_back("after modal");
            // Releasing the main window ends the activate call that the test body waits in.
            releaseWindow("WinMain");
        }),
        // Ticks on while the modal window is open; the third tick presses the modal's button.
        timer("tmrCount", 5).onTick([&] {
            // Because of the &&, ticks counts only while WinModal is defined, and the third such
            // tick closes it.
            if (isWindowDefined("WinModal") && ++ticks == 3) {
                testhooks::click("WinModal", "butClose");
            }
        }),
    };
    ASSERT_TRUE(defineWindow(main));
    // Called when a modal window opens. It logs the name and clicks the main window's button, and
    // that click must not reach its handler while the modal is open.
    testhooks::onModalOpen([&](const std::string& name) {
        log.push_back("opened " + name);
        // A click through the window system, the path that modal blocking guards.
        QWidget* b = widgetOf("WinMain", "butMain");
        // The click goes to the main window's handle at the button's centre, mapped into window
        // coordinates.
        QTest::mouseClick(widgetOf("WinMain")->windowHandle(), Qt::LeftButton, {},
                          b->mapTo(widgetOf("WinMain"), b->rect().center()));
    });
    // Queued so tmrOpen fires only once activate is running.
    QTimer::singleShot(0, [] { testhooks::fireTimer("WinMain", "tmrOpen"); });
    activate("WinMain"); // returns when the main window is released
    // The modal opened between "open" and "after modal". mainClicks 0 shows the click was blocked,
    // and ticks 3 shows the main window's timer ran while the modal was open.
    EXPECT_EQ(log, (std::vector<std::string>{"open", "opened WinModal", "after modal"}));
    EXPECT_EQ(mainClicks, 0);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(isWindowDefined("WinModal"));
    EXPECT_FALSE(isWindowDefined("WinMain"));
}

TEST_F(Forms, DesignUnitsScaleByKwKhWithFixedValuesLeftAlone) {
    auto& g = kv::core::state();
    const double kw = g.KW, kh = g.KH;
    g.KW = 1.6;
    g.KH = 1.28;
    // A scaled window multiplies design units by KW across and by KH down, and the results are
    // truncated, as the cases show.
    WindowDef w{.name = "WinS", .kind = WindowKind::Main, .width = 800, .height = 600, .scaled = true};
    w.controls = {label("lblA", 101, 51, 200, 21), label("lblB", fixed(3), 10, fixed(7), 1)};
    ASSERT_TRUE(defineWindow(w));
    // For lblA, 101 * 1.6 = 161.6 gives 161, 51 * 1.28 = 65.28 gives 65, 200 * 1.6 = 320, and 21 *
    // 1.28 = 26.88 gives 26. For lblB, the fixed() column and width stay 3 and 7, while the row 10
    // * 1.28 = 12.8 gives 12 and the height 1.28 gives 1.
    const struct {
        const char* ctl;
        const char* prop;
        int want;
    } cases[] = {{"lblA", "Col", 161}, {"lblA", "Row", 65}, {"lblA", "Width", 320}, {"lblA", "Height", 26},
                 {"lblB", "Col", 3},   {"lblB", "Row", 12}, {"lblB", "Width", 7},   {"lblB", "Height", 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(GETPROPERTY("WinS", c.ctl, c.prop).toInt(), c.want) << c.ctl << " " << c.prop;
    }
    // The window is scaled too: 800 * 1.6 = 1280 and 600 * 1.28 = 768.
    EXPECT_EQ(GETPROPERTY("WinS", "Width").toInt(), 1280);
    EXPECT_EQ(GETPROPERTY("WinS", "Height").toInt(), 768);
    // Restores the factors saved at the start, for later tests.
    g.KW = kw;
    g.KH = kh;
}

// A record source that reports the numbers in order as its live records and keeps the current
// record in current, so a test can change both and watch the browse.
class FakeTable : public RecordSource {
public:
    std::vector<int> order{1, 3, 4}; // records 2 and 5 deleted
    int current = 1;
    std::vector<int> visibleRecords() const override { return order; }
    int currentRecord() const override { return current; }
    void setCurrentRecord(int recno) override { current = recno; }
};

TEST_F(Forms, TableBrowseListsLiveRecordsAndMovesTheCurrentOne) {
    auto table = std::make_shared<FakeTable>();
    int changes = 0;
    WindowDef w{.name = "WinT", .width = 400, .height = 300};
    // The single column shows the record number. rowColors takes a foreground function and then a
    // background function, and each is given the record number.
    w.controls = {browse("brwQ", 0, 0, 300, 200, table)
                      .columns(std::vector<BrowseColumn>{{"N", 40, [](int r) { return std::to_string(r); }}})
                      .rowColors(
                          [](int r) {
                              return r == 3 ? kv::core::Rgb{255, 0, 0} : kv::core::Rgb{0, 0, 0};
                          },
                          [](int) {
                              return kv::core::Rgb{1, 2, 3};
                          })
                      .noHeader()
                      .onChange([&] { ++changes; })};
    ASSERT_TRUE(defineWindow(w));
    auto* t = qobject_cast<QTableWidget*>(widgetOf("WinT", "brwQ"));
    ASSERT_NE(t, nullptr);
    // One row per live record: 1, 3 and 4.
    ASSERT_EQ(t->rowCount(), 3);
    EXPECT_EQ(t->item(1, 0)->text(), "3");
    EXPECT_EQ(t->item(1, 0)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(t->item(0, 0)->background().color(), QColor(1, 2, 3));
    EXPECT_FALSE(t->horizontalHeader()->isVisible());
    // Selecting row 2 makes record 4 current in the source, getValue reports that record number,
    // and onChange fires once.
    t->setCurrentCell(2, 0);
    EXPECT_EQ(table->current, 4);
    EXPECT_EQ(getValue("brwQ", "WinT").toInt(), 4);
    EXPECT_EQ(changes, 1);
    // After the source reorders its records, Refresh lists them again.
    table->order = {3, 1};
    DOMETHOD("WinT", "brwQ", "Refresh");
    ASSERT_EQ(t->rowCount(), 2);
    EXPECT_EQ(t->item(0, 0)->text(), "3") << "listed in the table's order, not by record number";
    EXPECT_EQ(t->item(1, 0)->text(), "1");
}

// One record's colour changes without listing the table again; the Enter key on the list is an event.
TEST_F(Forms, TableBrowseRepaintsOneRecordAndTakesEnter) {
    auto table = std::make_shared<FakeTable>();
    // Captured by reference, so changing it changes what the colour function returns for record 4.
    kv::core::Rgb red{0, 0, 0};
    int enters = 0;
    WindowDef w{.name = "WinT", .width = 400, .height = 300};
    w.controls = {browse("brwQ", 0, 0, 300, 200, table)
                      .columns(std::vector<BrowseColumn>{{"N", 40, [](int r) { return std::to_string(r); }}})
                      .rowColors(
                          [&](int r) {
                              return r == 4 ? red : kv::core::Rgb{0, 0, 0};
                          },
                          [](int) {
                              return kv::core::Rgb{255, 255, 255};
                          })
                      .onEnter([&] { ++enters; })};
    ASSERT_TRUE(defineWindow(w));
    auto* t = qobject_cast<QTableWidget*>(widgetOf("WinT", "brwQ"));
    // Kept to check that refreshRecord keeps the same item and only updates its colour.
    QTableWidgetItem* before = t->item(2, 0);
    red = {200, 0, 0};
    // Record 4 is the third row, index 2.
    refreshRecord("WinT", "brwQ", 4);
    EXPECT_EQ(t->item(2, 0), before) << "the row is repainted, not rebuilt";
    EXPECT_EQ(t->item(2, 0)->foreground().color(), QColor(200, 0, 0));
    EXPECT_EQ(t->item(0, 0)->foreground().color(), QColor(0, 0, 0));
    // Shown so that the key clicks reach the table.
    widgetOf("WinT")->show();
    QTest::keyClick(t, Qt::Key_Return);
    QTest::keyClick(t, Qt::Key_Enter);
    // Return and Enter each count as one onEnter event.
    EXPECT_EQ(enters, 2);
}

TEST_F(Forms, ControlValues) {
    WindowDef w{.name = "WinT", .width = 500, .height = 400};
    w.controls = {
        comboBox("cmb", 0, 0, 100, 22).items({"A", "B", "C"}),
        radioGroup("rdo", 0, 30, 100, 60).items({"x", "y"}),
        checkBox("chk", 0, 100, 100, 20).caption("c"),
        spinner("spn", 0, 130, 60, 22).range(1, 9),
        grid("grd", 110, 0, 200, 100)
            .columns(std::vector<GridColumn>{{"a", 50}, {"b", 50, Align::Right}})
            .rows({{"1", "2"}, {"3", "4"}}),
        masked("mskN", 0, 160, 80, 22, MaskType::Number, "999.99"),
        masked("mskD", 0, 190, 80, 22, MaskType::Date, ""),
        textBox("txtU", 0, 220, 80, 22).upperCase(),
        statusBar("sts", {{100, "one"}, {100, "two"}}),
        richText("rtf", 110, 110, 200, 60).readOnly(),
    };
    ASSERT_TRUE(defineWindow(w));
    // A combo box with nothing chosen reads 0. Values are 1-based, so setting 2 shows B.
    EXPECT_EQ(getValue("cmb", "WinT").toInt(), 0);
    setValue("cmb", "WinT", 2);
    EXPECT_EQ(GETPROPERTY("WinT", "cmb", "DisplayValue").toString(), "B");
    // Radio groups are 1-based too.
    setValue("rdo", "WinT", 2);
    EXPECT_EQ(getValue("rdo", "WinT").toInt(), 2);
    setValue("chk", "WinT", true);
    EXPECT_TRUE(getValue("chk", "WinT").toBool());
    // 12 is above the range 1 to 9, so the spinner holds 9.
    setValue("spn", "WinT", 12);
    EXPECT_EQ(getValue("spn", "WinT").toInt(), 9);
    // A grid's value is its current row, 0 before any row is chosen.
    EXPECT_EQ(getValue("grd", "WinT").toInt(), 0);
    setValue("grd", "WinT", 2);
    EXPECT_EQ(getValue("grd", "WinT").toInt(), 2);
    // getCell and setCell take the window, the grid, then a 1-based row and column, so row 2,
    // column 2 is 4.
    EXPECT_EQ(getCell("WinT", "grd", 2, 2), "4");
    setCell("WinT", "grd", 1, 2, "x");
    EXPECT_EQ(getCell("WinT", "grd", 1, 2), "x");
    addGridRow("WinT", "grd", {"5", "6"});
    EXPECT_EQ(gridRowCount("WinT", "grd"), 3);
    setValue("mskN", "WinT", 12.5);
    EXPECT_DOUBLE_EQ(getValue("mskN", "WinT").toNumber(), 12.5);
    // A date box reads as an empty string until a date is set.
    EXPECT_EQ(getValue("mskD", "WinT").toString(), "");
    setValue("mskD", "WinT", "05.03.2024");
    EXPECT_EQ(getValue("mskD", "WinT").toString(), "05.03.2024");
    // The upper-case box changes typed letters, including a Cyrillic one sent as key text, so the
    // value compares with an upper-case string.
    QTest::keyClicks(widgetOf("WinT", "txtU"), "ab");
    QTest::sendKeyEvent(QTest::Click, widgetOf("WinT", "txtU"), Qt::Key_unknown, QString::fromUtf8("в"), {});
    EXPECT_EQ(getValue("txtU", "WinT").toString(), std::string("ABВ"_w));
    // Status bar panels are numbered from 1, and setting the second leaves the first as given.
    setStatusItem("WinT", "sts", 2, "time");
    EXPECT_EQ(statusItem("WinT", "sts", 2), "time");
    EXPECT_EQ(statusItem("WinT", "sts", 1), "one");
    setValue("rtf", "WinT", R"({\rtf1{\fonttbl{\f0 Arial;}}\f0 Line\par \'c4\'e0})");
    // The rich text box's value is the RTF itself, not its plain text, so only the opening is
    // checked.
    EXPECT_EQ(kv::core::toUtf8(getValue("rtf", "WinT").toString()).substr(0, 5), "{\\rtf");
    EXPECT_TRUE(recorder().messages.empty());
}

TEST_F(Forms, NumberBoxTakesWhatItsMaskAllows) {
    // A "9" is a place for a digit, the first one also for a minus sign; the decimals after "." are typed with a
    // point or the desktop's comma. A key the mask does not allow is dropped as it is typed.
    const struct {
        const char* mask;
        const char* typed;
        const char* shown;
        double value;
    } cases[] = {
        {"999", "-55", "-55", -55},
        {"999", "-555", "-55", -55},
        {"99", "-5", "-5", -5},
        {"99", "555", "55", 55},
        {"99", "100", "10", 10},
        {"9999", "1000", "1000", 1000},
        {"999.9", "123.4", "123.4", 123.4},
        {"999.9", "12.45", "12.4", 12.4},
        {"9999", "12.5", "125", 125},
        {"9999", "1a", "1", 1},
        {"9999", "--1", "-1", -1},
        {"9999", "+5", "5", 5},
        {"99.99", ".25", ".25", 0.25},
        {"99.99", "0,25", "0,25", 0.25},
        {"99.9", "9,7", "9,7", 9.7},
    };
    // Traced from the cases: with mask 999 the minus takes the first place, so -555 keeps -55.
    // Mask 99 keeps 10 of 100, and 999.9 keeps one decimal of 12.45. A mask without a point drops
    // the point of 12.5, giving 125. A second minus and a plus are dropped, and a comma is kept as
    // typed.
    for (const auto& c : cases) {
        WindowDef w{.name = "WinT", .width = 300, .height = 100};
        w.controls = {masked("txtDV", 0, 0, 100, 22, MaskType::Number, c.mask)};
        // A fresh window for each case, released at the end of the loop so the same name can be
        // defined again.
        ASSERT_TRUE(defineWindow(w));
        auto* box = qobject_cast<QLineEdit*>(widgetOf("WinT", "txtDV"));
        ASSERT_NE(box, nullptr);
        QTest::keyClicks(box, c.typed);
        EXPECT_EQ(box->text().toStdString(), c.shown) << c.mask << " / " << c.typed;
        // The value is read from the text as shown, with a comma taken as the decimal point.
        EXPECT_DOUBLE_EQ(getValue("txtDV", "WinT").toNumber(), c.value) << c.mask << " / " << c.typed;
        releaseWindow("WinT");
    }
}

TEST_F(Forms, NumbersAreTheSameUnderARussianLocale) {
    // Switches to a Russian locale, whose decimal separator is a comma, for the lifetime of this
    // object.
    const kv::testsupport::RussianLocale russian;
    EXPECT_EQ(Value(9.7).toString(), "9.7");
    // Numbers print in their shortest form with a point, so 0.1 + 0.2 shows 0.3.
    EXPECT_EQ(Value(0.1 + 0.2).toString(), "0.3");
    EXPECT_EQ(Value(-1234.5).toString(), "-1234.5");
    EXPECT_DOUBLE_EQ(Value("2.5").toNumber(), 2.5);
    // toInt skips the leading space, stops at the first character that is not part of the number,
    // and drops the fraction, giving 12.
    EXPECT_EQ(Value(" 12.7kg").toInt(), 12);
    WindowDef w{.name = "WinT", .width = 300, .height = 100};
    w.controls = {masked("txtDV", 0, 0, 100, 22, MaskType::Number, "99.9")};
    ASSERT_TRUE(defineWindow(w));
    setValue("txtDV", "WinT", 9.7);
    // The box shows a point, not the locale's comma.
    EXPECT_EQ(qobject_cast<QLineEdit*>(widgetOf("WinT", "txtDV"))->text().toStdString(), "9.7");
    EXPECT_DOUBLE_EQ(getValue("txtDV", "WinT").toNumber(), 9.7);
}

TEST_F(Forms, EmptyHotKeySwallowsItsKey) {
    WindowDef w{.name = "WinT", .width = 300, .height = 100};
    // A hot key for A with no handler.
    w.controls = {textBox("txt", 0, 0, 100, 22), hotKey("keyA", Modifier::None, 'A')};
    ASSERT_TRUE(defineWindow(w));
    // Shown and made active so that the window's shortcut is in force while typing.
    widgetOf("WinT")->show();
    QApplication::setActiveWindow(widgetOf("WinT"));
    setFocus("txt", "WinT");
    QTest::keyClicks(widgetOf("WinT", "txt"), "bab");
    // Both typed a keys were swallowed by the hot key, although they are lower case, and never
    // reached the box.
    EXPECT_EQ(getValue("txt", "WinT").toString(), "bb");
}

TEST_F(Forms, OpenComboListIsWideEnoughForItsLongestItem) {
    const std::string longest = " Правильно - неправильно, и ещё длиннее"_w;
    WindowDef w{.name = "WinT", .width = 400, .height = 200, .fontName = "Arial", .fontSize = 10};
    w.controls = {comboBox("cmb", 10, 10, 120, 24).items({" Без индикации"_w, longest})};
    ASSERT_TRUE(defineWindow(w));
    widgetOf("WinT")->show();
    auto* box = qobject_cast<QComboBox*>(widgetOf("WinT", "cmb"));
    ASSERT_NE(box, nullptr);
    // In the "Windows" style the list of a plain combo box is exactly as wide as the closed box.
    std::unique_ptr<QStyle> windowsStyle(QStyleFactory::create("Windows"));
    ASSERT_NE(windowsStyle, nullptr);
    // setStyle does not take ownership, so windowsStyle keeps the style alive while the box uses
    // it.
    box->setStyle(windowsStyle.get());
    box->showPopup();
    // Runs the pending events so the popup is shown before it is measured.
    pumpEvents();
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(list->isVisible());
    // The pixel width of the longest item in the list's font.
    const int text = list->fontMetrics().horizontalAdvance(kv::core::toQString(longest));
    EXPECT_GT(text, box->width()) << "the item must be wider than the closed box for the test to mean anything";
    EXPECT_GE(list->viewport()->width(), text);
    EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0)) << "as wide as the items ask";
    box->hidePopup();

    // Closed, the box shows a cut item whole as its tooltip, and nothing for an item that fits.
    const auto tooltipOver = [box] {
        QToolTip::hideText();
        for (int i = 0; i < 100 && QToolTip::isVisible(); ++i) {
            QTest::qWait(10);
        }
        QHelpEvent e(QEvent::ToolTip, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(box, &e);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    setValue("cmb", "WinT", 2);
    // Item 2 is the long one, and its tooltip is the item text with the leading space trimmed.
    EXPECT_EQ(tooltipOver(), kv::core::toQString(longest).trimmed());
    setValue("cmb", "WinT", 1);
    EXPECT_EQ(tooltipOver(), QString());
    QToolTip::hideText();
    releaseWindow("WinT");
}

TEST_F(Forms, PanelScrollPositionIsTheValueOfVScrollBar) {
    WindowDef w{.name = "WinT", .width = 300, .height = 300};
    ASSERT_TRUE(defineWindow(w));
    // A panel inside WinT, 100 high with 500 of content, so the label at row 400 can be reached
    // only by scrolling.
    WindowDef p{.name = "WinPanel",
                .kind = WindowKind::Panel,
                .width = 200,
                .height = 100,
                .parent = "WinT",
                .virtualHeight = 500};
    p.controls = {label("lbl", 0, 400, 50, 20).caption("deep")};
    ASSERT_TRUE(defineWindow(p));
    // VScrollBar is addressed like a control of the panel, and its Value is the scroll position,
    // starting at 0.
    EXPECT_EQ(GETPROPERTY("WinPanel", "VScrollBar", "Value").toInt(), 0);
    SETPROPERTY("WinPanel", "VSCROLLBAR", "value", 150);
    EXPECT_EQ(GETPROPERTY("WinPanel", "VScrollBar", "Value").toInt(), 150);
    // Releasing the parent window also releases the panel.
    releaseWindow("WinT");
    EXPECT_FALSE(isWindowDefined("WinPanel"));
}

TEST(FormHelpers, PictureSizeAndFontNames) {
    QTemporaryDir dir;
    const QString png = dir.filePath("a.png"), jpg = dir.filePath("b.jpg");
    // Images of known sizes, saved in two formats to check that the size is read from each.
    QImage(37, 21, QImage::Format_RGB32).save(png);
    QImage(12, 40, QImage::Format_RGB32).save(jpg);
    EXPECT_EQ(pictureSize(png.toStdString()).width, 37);
    EXPECT_EQ(pictureSize(png.toStdString()).height, 21);
    EXPECT_EQ(pictureSize(jpg.toStdString()).width, 12);
    // A missing file gives width 0.
    EXPECT_EQ(pictureSize(dir.filePath("none.gif").toStdString()).width, 0);
    // Font names map, regardless of case, to Liberation families.
    EXPECT_EQ(fontFamily("Times"), "Liberation Serif");
    EXPECT_EQ(fontFamily("arial"), "Liberation Sans");
    EXPECT_EQ(fontFamily("Lucida Console"), "Liberation Mono");
}

TEST(FormHelpers, RtfToText) {
    const struct {
        const char* rtf;
        std::string text;
    } cases[] = {
        {R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue0;}\f0 One\par Two})", "One\r\nTwo"},
        {R"({\rtf1 \'cf\'f0\'e8 {\*\generator x;}end\})", std::string("При"_w) + " end}"},
        {"plain", "plain"},
    };
    // From the cases: \par becomes CRLF, and font tables, colour tables and \* groups are skipped.
    // Hex escapes give the characters of the expected string, an escaped brace is kept, and text
    // without RTF comes back unchanged.
    for (const auto& c : cases) {
        EXPECT_EQ(rtfToText(c.rtf), c.text) << c.rtf;
    }
}

} // namespace
