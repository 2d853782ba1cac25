/*
 * Starts a test run from WinTest and keeps the run's two clocks. STARTTEMA checks the name and
 * asks SELECTSECTION for the sections. It then hands over to TESTDBSETTING, which draws the
 * questions, arms the test clock, gives the start button its stop look and shows the start page.
 * TIMERTST and TIMERQ then run on the timers TmrTst and TmrQ. Both check runLive, so ticks that
 * arrive after the end count nothing.
 */
#include "player/ui/teststart.h"

#include "core/cp1251.h"
#include "core/datetime.h"
#include "core/dialogs.h"
#include "core/state.h"
#include "core/text.h"
#include "forms/forms.h"
#include "forms/pageview.h"
#include "player/drawing.h"
#include "player/loader.h"
#include "player/runticket.h"
#include "player/ui/completion.h"
#include "player/ui/question.h"
#include "player/ui/winsect.h"
#include "player/ui/wintest.h"

#include <cstdio>

namespace kv::player::ui {

using namespace kv::forms;

namespace {
constexpr core::Rgb kGreen{0, 255, 0};
constexpr core::Rgb kRed{255, 0, 0};
} // namespace

std::string threeDigits(int value) {
    char text[16];
    // For example, 7 prints as 007, -5 as -05, and 1200 keeps all four digits; 16 characters hold
    // any int.
    std::snprintf(text, sizeof text, "%03d", value);
    return text;
}

void STARTTEMA() {
    core::GlobalState& g = core::state();
    // The name is trimmed first, so a name made only of blanks counts as missing.
    if (core::alltrim(getValue("txtFio", kWinTest).toString()).empty()) {
        core::MSGMY("Отсутствует Фамилия И О"_w);
        setFocus("txtFio", kWinTest);
        return;
    }
    // SELECTSECTION shows the modal WinSect when the candidate has to choose among several
    // sections.
    g.ASECTIONSEL = SELECTSECTION();
    if (g.ASECTIONSEL.empty()) {
        core::MSGMY("Не выбраны разделы теста."_w);
        return;
    }
    TESTDBSETTING();
    // The registration fields are locked only after a section has been chosen, so a refused start
    // leaves them editable.
    for (const char* field : {"txtGrup", "txtFio", "txtDolgn"}) {
        disableControl(field, kWinTest);
    }
    OTED(false);
}

void TESTDBSETTING() {
    core::GlobalState& g = core::state();
    // KOLQUETEST becomes the count that prepareQuestions returns for the chosen sections; Q_MIX
    // and the shared generator rng are passed in.
    g.KOLQUETEST = prepareQuestions(g.TEST, g.ASECTIONSEL, g.SETT.I("Q_MIX"), g.rng);

    // Test clock.
    if (g.TIMETEST > 0 && g.SETT.L("T_TIME")) {
        SETPROPERTY(kWinTest, "TmrTst", "Enabled", true);
        SETPROPERTY(kWinTest, "lblTT", "Caption", threeDigits(g.TIMETEST));
        SETPROPERTY(kWinTest, "lblTT", "FontColor", kGreen);
    } else if (g.TIMETEST > 0) {
        SETPROPERTY(kWinTest, "TmrTst", "Enabled", false);
        SETPROPERTY(kWinTest, "lblTT", "Caption", "999");
    }

    beginRun();
    g.TIME1 = core::nowTime();
    // NTMR1 counts the minutes that have passed for TIMERTST, starting from zero at each start.
    g.NTMR1 = 0;
    SETPROPERTY(kWinTest, "lblTQ", "FontColor", kGreen);
    SETPROPERTY(kWinTest, "Start", "Caption", "Стоп тест"_w);
    SETPROPERTY(kWinTest, "Start", "BackColor", kRed);
    SETPROPERTY(kWinTest, "lblBrw", "Caption", std::to_string(g.KOLQUETEST) + " вопросов "_w);

    if (PageView* v = pageView(kWinTest, "Browser")) {
        v->navigate(g.PATHTMP + std::string(kStartPage));
    }

    enableControl("Grid1", kWinTest);
    DOMETHOD(kWinTest, "Grid1", "Refresh");
    // The list's rows are one-based, so table record n is selected as row n + 1.
    setValue("Grid1", kWinTest, static_cast<int>(g.TEST.current()) + 1);
}

void TIMERTST() {
    core::GlobalState& g = core::state();
    // The timer is switched off first, so no further tick can fire while ENDTEMA or the label
    // update runs.
    SETPROPERTY(kWinTest, "TmrTst", "Enabled", false);
    if (!runLive()) {
        return; // a tick that was due when the run ended: the clock stays off
    }
    ++g.NTMR1;
    SETPROPERTY(kWinTest, "lblTT", "Caption", threeDigits(g.TIMETEST - g.NTMR1));
    // Example: with TIMETEST 30, the 30th tick shows 000 and calls ENDTEMA(1), and the timer stays
    // off.
    if (g.NTMR1 >= g.TIMETEST) {
        ENDTEMA(1);
        return;
    }
    SETPROPERTY(kWinTest, "TmrTst", "Enabled", true);
}

void TIMERQ() {
    core::GlobalState& g = core::state();
    SETPROPERTY(kWinTest, "TmrQ", "Enabled", false);
    if (!runLive()) {
        return; // no run: the clock stays off and counts nothing into the next candidate's run
    }
    const std::size_t rec = g.TEST.current();
    // A current index past the end of the table gets no second added, but the clock is still
    // restarted.
    if (rec < g.TEST.recordCount()) {
        // The seconds are kept in the record's TIMER_Q, so they add up over every visit to the
        // same question.
        const int seconds = g.TEST.record(rec).TIMER_Q + 1;
        g.TEST.set(rec, &core::Question::TIMER_Q, seconds);
        SETPROPERTY(kWinTest, "lblTQ", "Caption", threeDigits(seconds));
    }
    SETPROPERTY(kWinTest, "TmrQ", "Enabled", true);
}

} // namespace kv::player::ui
