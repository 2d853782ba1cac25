/*
 * Builds and serves the main test window WinTest. defineTestWindow lays out its controls in the
 * units of an 800 x 600 design, scaled by KW and KH. These are the header with the registration
 * fields and start button, the browser, the question list bound to the question table through
 * QuestionSource, the statistics and timer panels, the nine answer tiles with the media buttons,
 * and two timers. The row colours come from BFRCOLOR, which setWindowLooks chooses by Q_IND.
 * defineTestWindow calls setWindowLooks itself when no one has done so. startOrStop and
 * closeRequest route the start and close buttons by LTEMA, which is true while a test runs.
 */
#include "player/ui/wintest.h"

#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/fileio.h"
#include "core/state.h"
#include "core/text.h"
#include "forms/forms.h"
#include "forms/msgbox.h"
#include "forms/recordsource.h"
#include "player/ui/completion.h"
#include "player/ui/media.h"
#include "player/ui/question.h"
#include "player/ui/runtest.h"
#include "player/ui/teststart.h"
#include "player/ui/winhlp.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace kv::player::ui {

namespace {

using namespace kv::forms;

constexpr core::Rgb kWhite{255, 255, 255};
constexpr core::Rgb kBlack{0, 0, 0};
constexpr core::Rgb kGrey{128, 128, 128};
constexpr core::Rgb kDimGreen{0, 128, 0};
constexpr core::Rgb kGreen{0, 255, 0};

// The question table as the question list sees it: record numbers from 1, the visible records in the
// table's current order, the current record following the list's selection. Outside a run the rows name no
// question (their labels are empty until a start numbers them): none is current, so none is highlighted.
class QuestionSource : public RecordSource {
public:
    // Record numbers are the table index plus one, the numbering that the list and
    // setCurrentRecord use.
    std::vector<int> visibleRecords() const override {
        std::vector<int> out;
        for (const std::size_t rec : core::state().TEST.visible()) {
            out.push_back(static_cast<int>(rec) + 1);
        }
        return out;
    }
    int currentRecord() const override {
        const core::QuestionTable& test = core::state().TEST;
        const std::size_t rec = test.current();
        // 0 also covers a current index past the end of the table, as with an empty table.
        if (rec >= test.recordCount() || test.record(rec).SHOW_Q.empty()) {
            return 0;
        }
        return static_cast<int>(rec) + 1;
    }
    // The list's one-based row number is turned back into a table index.
    void setCurrentRecord(int recno) override { core::state().TEST.go(static_cast<std::size_t>(recno - 1)); }
};

// Three fixed wrappers let BFRCOLOR be a plain function of the question, with the mode chosen once
// by Q_IND.
core::Rgb colorInd1(const core::Question& q) {
    return rowTextColor(1, q.TYPE_OTVET);
}
core::Rgb colorInd2(const core::Question& q) {
    return rowTextColor(2, q.TYPE_OTVET);
}
core::Rgb colorInd3(const core::Question& q) {
    return rowTextColor(3, q.TYPE_OTVET);
}

// Pixels of the 800 x 600 design, for the few places that need them outside a scaled control table.
int px(double v) {
    // The fraction is dropped, not rounded: with KW 1.28, 800 becomes 1024 and 130 becomes 166.
    return static_cast<int>(std::trunc(v * core::state().KW));
}
int py(double v) {
    return static_cast<int>(std::trunc(v * core::state().KH));
}

// rows is taken by value, so each control can be moved into to rather than copied.
void append(std::vector<ControlDef>& to, std::vector<ControlDef> rows) {
    for (auto& r : rows) {
        to.push_back(std::move(r));
    }
}

// A frame of the window given in design units.
std::vector<ControlDef> frame(const std::string& name, int top, int left, int bottom, int right, int pen, core::Rgb c) {
    // The edges are given as top, left, bottom and right; rows are scaled by KH and columns by KW.
    return LBLBOX(name, py(top), px(left), py(bottom), px(right), pen, {c, c});
}

void startOrStop() {
    // While a test runs, the same button ends it with ENDTEMA(0); otherwise it starts one.
    if (core::state().LTEMA) {
        ENDTEMA(0);
    } else {
        STARTTEMA();
    }
}

// The program's file name without its extension, as a text for the title.
std::string programName() {
    const std::string f = core::pathText(core::state().FILESTART);
    // Only the last dot counts: "a.b.kv" gives "a.b", and a name without a dot is kept whole.
    const auto dot = f.rfind('.');
    return dot == std::string::npos ? f : f.substr(0, dot);
}

} // namespace

core::Rgb rowTextColor(int qInd, int typeOtvet) {
    // Mode 2 greys the rows whose answer type is not 0. Mode 3 colours answer types 1 and 2 and
    // shows any other type in navy. Mode 1 shows every row in one blue.
    switch (qInd) {
    case 2:
        return typeOtvet == 0 ? core::Rgb{0, 0, 0} : core::Rgb{196, 196, 196};
    case 3:
        return typeOtvet == 1   ? core::Rgb{255, 164, 164}
               : typeOtvet == 2 ? core::Rgb{128, 196, 128}
                                : core::Rgb{0, 0, 128};
    default: // 1, and any other value: no indication
        return {0, 0, 200};
    }
}

void setWindowLooks() {
    core::GlobalState& g = core::state();
    const int ind = g.SETT.I("Q_IND");
    // Q_IND values other than 2 and 3 fall back to mode 1.
    g.BFRCOLOR = ind == 2 ? colorInd2 : ind == 3 ? colorInd3 : colorInd1;
    // STYLE_ is clamped to 1 up to the number of colour sets, so 0 or a value that is too large
    // still names existing pictures; style 2 gives _2OT_0 and _2OT_1.
    const int style = std::clamp(g.SETT.I("STYLE_"), 1, static_cast<int>(g.ACOLORSTEST.size()));
    g.CPICTBUT0 = '_' + std::to_string(style) + "OT_0";
    g.CPICTBUT1 = '_' + std::to_string(style) + "OT_1";
    // CLRFS is the grey background of the timer panel's labels.
    g.CLRFS = {96, 96, 96};
}

std::string titlePage(const std::string& title) {
    // The trimmed title is centred in large type, and the page's context menu is switched off.
    return "about: <body oncontextmenu=\"return false\"><font color=\"#aabbcc\" size=\"6\"><br><br><br><center>" +
           std::string(core::alltrim(title)) + "</center></font></body>";
}

bool defineTestWindow(TestWindowUse use) {
    // Outside TestWindowUse::Run the window gets no browser, no release handler and no sound
    // player.
    const bool run = use == TestWindowUse::Run;
    const core::GlobalState& g = core::state();
    const core::Rgb c1 = g.ACLR[0], c2 = g.ACLR[1], c3 = g.ACLR[2];
    const int sizeScr = g.SETT.I("SIZE_SCR");
    const int W = px(800);
    // For SIZE_SCR 4 or 5 the window is 30 pixels shorter than the scaled 600, otherwise 10; with
    // KH 1.28 that gives 768 - 10 = 758.
    const int H = py(600) - (sizeScr == 4 || sizeScr == 5 ? 30 : 10);
    // Looks are set here when none were set, so the window can also be defined without openPlayer.
    if (!g.BFRCOLOR) {
        setWindowLooks();
    }
    // The colour function is copied into the list's lambda, so a later change of BFRCOLOR does not
    // reach a list that is already defined.
    const auto rowColor = g.BFRCOLOR;

    // Sizes already scaled through px and py are wrapped in fixed, unlike the plain design-unit
    // numbers of most controls. The title is CNAMEAPP with the program name in brackets.
    WindowDef w{.name = kWinTest,
                .kind = WindowKind::Main,
                .title = g.CNAMEAPP + " (" + programName() + ")",
                .col = fixed(0),
                .row = fixed(0),
                .width = fixed(W),
                .height = fixed(H),
                .style = NoMinimize | NotResizable | NoSysMenu | NoCaption,
                .back = c2,
                .icon = "MAIN",
                .scaled = true,
                .onRelease = run ? Handler([] { releaseTestWindow(); }) : Handler(),
                // The close button is the only way out: the window manager's close request is refused.
                .onClose = [] { return false; }};

    // Hot keys that do nothing while the window is active.
    w.controls = {
        hotKey("hkAltX", Modifier::Alt, 88),
        hotKey("hkAltF4", Modifier::Alt, 115),
        hotKey("hkAltTab", Modifier::Alt, 9),
    };

    // Header band.
    append(
        w.controls,
        {
            label("Top", fixed(2), fixed(2), fixed(W - 4), 70).back(c3),
            label("lblNT1", fixed(21), fixed(6), 0, 0)
                .autoSize()
                .caption(g.NAMETEST)
                .font("Times", g.FONT14)
                .color(kBlack, c3),
            label("lblNT2", fixed(20), fixed(5), 0, 0)
                .autoSize()
                .transparent()
                .caption(g.NAMETEST)
                .font("Times", g.FONT14)
                .color(kWhite),
            button("ButClose", fixed(W - 40), fixed(5), fixed(32), fixed(16)).picture("CLOSE").onAction(closeRequest),
            image("btnHelp", 20, 40, fixed(24), fixed(24))
                .picture("INFO")
                .tooltip("Порядок работы с программой"_w)
                .back(c3)
                .transparent()
                .onClick(HELPSHOW),
            label("lblGrup", 70, 35, 65, 16).caption("Группа"_w).font("Arial", g.FONT9).back(c3),
            textBox("txtGrup", 135, 35, 140, 16).font("Arial", g.FONT9),
            label("lblDolgn", 70, 52, 65, 16).caption("Должность"_w).font("Arial", g.FONT9).back(c3),
            textBox("txtDolgn", 135, 52, 140, 16).font("Arial", g.FONT9),
            label("lblFio", 290, 45, 0, 0).autoSize().caption("Фамилия И О"_w).font("Arial", g.FONT9).back(c3),
            textBox("txtFio", 370, 40, 270, 20).font("Arial", g.FONT9),
            button("Start", 660, 35, 130, 30)
                .caption("Старт тест"_w)
                .font("Times", g.FONT12)
                .back(c2)
                .onAction(startOrStop),
            label("lblhL1", 0, 70, fixed(W), 1).back(kWhite),
        });

    // Question area.
    append(w.controls, {
                           label("lblTema", 40, 80, 650, 16).transparent().font("Times", g.FONT10),
                           label("lblNQ", 500, 80, 140, 19).underline().font("Times", g.FONT12).back(c2),
                       });
    // Only a run gets the Browser component, which openPlayer and TESTDBSETTING navigate.
    if (run) {
        w.controls.push_back(component("Browser", 10, 100, 640, 355, "shell.explorer.2"));
    }
    // lblBrw above the list is where TESTDBSETTING shows the question count.
    append(w.controls,
           {
               label("lblBrw", 660, 80, 130, 20).center().font("Arial", g.FONT10).color(kBlack, c2),
               browse("Grid1", 660, 100, 130, 355, std::make_shared<QuestionSource>())
                   .columns(std::vector<BrowseColumn>{
                       {"", fixed(px(130) - 25),
                        [](int recno) { return core::state().TEST.record(static_cast<std::size_t>(recno - 1)).SHOW_Q; },
                        Align::Center}})
                   .noHeader()
                   .noGridLines()
                   .font("Times", g.FONT10, true)
                   .rowColors(
                       [rowColor](int recno) {
                           // Each row's text colour comes from its own question record through the
                           // chosen function; the background stays white.
                           return rowColor(core::state().TEST.record(static_cast<std::size_t>(recno - 1)));
                       },
                       [](int) { return kWhite; })
                   .onChange([] { OTED(false); })
                   .onDblClick(CLICKBIL)
                   .onEnter(CLICKBIL),
           });

    // Statistics panel.
    append(w.controls, frame("lblST", 475, 10, 575, 350, 1, kGrey));
    // Each bar is three labels on one row: a backing in c3, a coloured bar that starts with width
    // 0, and a centred caption laid over both.
    const struct Bar {
        const char *back, *bar, *text;
        int row;
        core::Rgb color;
        std::string caption;
    } bars[] = {
        {"imgPR", "progQwRF", "lblQwR", 492, {0, 200, 0}, "Верно"_w},
        {"imgPF", "progQwNF", "lblQwN", 517, {255, 0, 0}, "Неверно"_w},
        {"imgPO", "progQwOF", "lblQwO", 542, {64, 64, 255}, "Осталось"_w},
    };
    // The caption label sits on the frame's top line with the window colour behind it, so the line
    // is broken under the text.
    w.controls.push_back(
        label("lblST", 50, 465, 0, 0).autoSize().caption(" Статистика "_w).font("Arial", g.FONT10).back(c2));
    for (const Bar& b : bars) {
        append(w.controls, {
                               label(b.back, 20, b.row, 230, 24).back(c3),
                               label(b.bar, 20, b.row + 2, 0, 20).back(b.color),
                               label(b.text, 20, b.row + 5, 230, 20)
                                   .transparent()
                                   .center()
                                   .caption(b.caption)
                                   .font("Arial", g.FONT10)
                                   .color(kWhite),
                           });
    }
    append(w.controls, frame("lblSB", 490, 18, 566, 250, 2, kWhite));
    // With T_STAT off, a notice label is laid over the bars; the bars themselves are still
    // defined.
    if (!g.SETT.L("T_STAT")) {
        w.controls.push_back(label("lblNoSt", 20, 515, 230, 30)
                                 .transparent()
                                 .center()
                                 .caption("О т к л ю ч е н о"_w)
                                 .font("Arial", g.FONT16)
                                 .color(kBlack));
    }

    // Timer panel.
    append(
        w.controls,
        {
            label("lblTT", 260, 492, 40, 24).right().caption("000").font("Arial", g.FONT14).color(kDimGreen, g.CLRFS),
            label("lblTT1", 299, 492, 41, 24).center().caption("min").font("Arial", g.FONT9).color(kGreen, g.CLRFS),
            label("lblTT2", 260, 514, 80, 15).center().caption("Тест"_w).font("Arial", g.FONT8).color(kWhite, g.CLRFS),
            label("lblTQ", 260, 529, 40, 24).right().caption("000").font("Arial", g.FONT14).color(kDimGreen, g.CLRFS),
            label("txtTQ1", 299, 529, 41, 24).center().caption("sec").font("Arial", g.FONT9).color(kGreen, g.CLRFS),
            label("lblTQ2", 260, 551, 80, 15)
                .center()
                .caption("Вопрос"_w)
                .font("Arial", g.FONT8)
                .color(kWhite, g.CLRFS),
        });
    append(w.controls, frame("lblTB", 490, 258, 566, 339, 2, kWhite));

    // Answer entry.
    append(w.controls, frame("lblVB", 475, 365, 575, 790, 1, kGrey));
    // The same caption-on-frame arrangement as the statistics panel titles the answer entry.
    w.controls.push_back(
        label("lblVO", 400, 465, 0, 0).autoSize().caption(" Ввод ответа "_w).font("Arial", g.FONT10).back(c2));
    // Nine tiles 40 wide at steps of 45 from column 380; tile 9 starts at 380 + 45 * 8 = 700.
    for (int i = 1; i <= 9; ++i) {
        const int col = 380 + 45 * (i - 1);
        const std::string tile = "LOt" + std::to_string(i);
        // Each tile is a stretched picture from CPICTBUT0 under a transparent numbered label that
        // takes the click.
        w.controls.push_back(image("BOt" + std::to_string(i), col, 490, 40, 25).picture(g.CPICTBUT0).stretch());
        // The lambda holds its own copy of the tile name, because tile ends with each pass of the
        // loop.
        w.controls.push_back(label(tile, col, 495, 40, 25)
                                 .transparent()
                                 .center()
                                 .caption(std::to_string(i))
                                 .font("Arial", g.FONT10, true)
                                 .color({64, 64, 64})
                                 .onClick([tile] { CLICKBUTOT(tile); }));
    }
    // openPlayer disables Sound, Plan, Clip and OtR after definition and hides Clip.
    append(w.controls, {
                           button("twinSound", 380, 540, 70, 20)
                               .flat()
                               .caption("Звук"_w)
                               .tooltip("Звуковое сопровождение"_w)
                               .font("Arial", g.FONT9)
                               .back(c1)
                               .onAction(playSound),
                           button("twinPlan", 455, 540, 70, 20)
                               .flat()
                               .caption("План"_w)
                               .tooltip("Дополнительное изображение"_w)
                               .font("Arial", g.FONT9)
                               .back(c1)
                               .onAction(showPlan),
                           button("twinClip", 530, 540, 70, 20)
                               .flat()
                               .caption("Клип"_w)
                               .tooltip("Вмдеоклип к вопросу"_w)
                               .font("Arial", g.FONT9)
                               .back(c1)
                               .onAction(showClip),
                           button("OtR", 620, 535, 160, 30)
                               .caption("О т в е т   г о т о в"_w)
                               .font("Times", g.FONT11)
                               .color(kWhite, c3)
                               .onAction(OTREADY),
                           label("LineBot", fixed(0), fixed(H - 2), fixed(W), fixed(2)).back(c3),
                       });

    // Timers, both off until a test starts. The sound player "Play1" is made with the window (see media.h).
    append(w.controls, {
                           timer("TmrTst", 60000, false).onTick(TIMERTST),
                           timer("TmrQ", 1000, false).onTick(TIMERQ),
                       });

    // A failed definition leaves no window, so no sound player, header or cursors are set up.
    if (!defineWindow(w)) {
        return false;
    }
    if (run) {
        // As with the release handler, the sound player is made only for a run.
        createSoundPlayer();
    }
    // The header and cursors are set on the live controls, which exist only once the window is
    // defined.
    hideHeader(kWinTest, "Grid1");
    setCursor(kWinTest, "btnHelp", Cursor::Hand);
    for (int i = 1; i <= 9; ++i) {
        // The hand cursor marks the numbered labels, which take the click, not the pictures under
        // them.
        setCursor(kWinTest, "LOt" + std::to_string(i), Cursor::Hand);
    }
    return true;
}

void refreshQuestionRow(std::size_t rec) {
    // Without a defined Grid1 nothing happens; the index is turned into the list's one-based
    // record number.
    if (isControlDefined("Grid1", kWinTest)) {
        refreshRecord(kWinTest, "Grid1", static_cast<int>(rec) + 1);
    }
}

void closeRequest() {
    // While a test runs, the close button only warns, so the test has to be ended first.
    if (core::state().LTEMA) {
        core::MSGMY("Вы не закончили работу с тестом !"_w);
        return;
    }
    // Releasing WinTest runs its release handler when the window was defined for a run.
    releaseWindow(kWinTest);
}

} // namespace kv::player::ui
