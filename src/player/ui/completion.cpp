#include "player/ui/completion.h"

#include "core/cp1251.h"
#include "core/datetime.h"
#include "core/state.h"
#include "core/text.h"
#include "forms/forms.h"
#include "forms/pageview.h"
#include "player/completion.h"
#include "player/runticket.h"
#include "player/ui/question.h"
#include "player/ui/wintest.h"

#include <optional>
#include <string>

namespace kv::player::ui {

using namespace kv::forms;

namespace {

std::string boxText(const char* name) {
    return std::string(core::alltrim(getValue(name, kWinTest).toString()));
}

// The answer-entry controls of the last question go; the nine answer buttons and their labels come back.
void releaseAnswerEntry() {
    for (const char* control : {"txtDV", "cboSpis"}) {
        if (isControlDefined(control, kWinTest)) {
            releaseControl(control, kWinTest);
        }
    }
    if (isControlDefined("lblAn1", kWinTest)) {
        for (int i = 1; i <= 9; ++i) {
            const std::string name = "lblAn" + std::to_string(i);
            if (isControlDefined(name, kWinTest)) {
                enableControl(name, kWinTest);
                releaseControl(name, kWinTest);
            }
        }
    }
    for (int i = 1; i <= 9; ++i) {
        for (const char* kind : {"BOt", "LOt"}) {
            const std::string name = kind + std::to_string(i);
            if (isControlDefined(name, kWinTest)) {
                SETPROPERTY(kWinTest, name, "Visible", true);
            }
        }
    }
}

// The window as it stands before a test: entry fields open, clocks and statistics at rest.
void returnToIdle() {
    core::GlobalState& g = core::state();
    for (const char* field : {"txtGrup", "txtDolgn", "txtFio"}) {
        enableControl(field, kWinTest);
    }
    SETPROPERTY(kWinTest, "lblNQ", "Caption", "");
    if (g.SETT.L("T_STAT")) {
        const struct {
            const char* bar;
            const char* caption;
            std::string text;
        } stats[] = {
            {"progQwRF", "lblQwR", std::string("Верно   "_w)},
            {"progQwNF", "lblQwN", std::string("Неверно "_w)},
            {"progQwOF", "lblQwO", std::string("Осталось"_w)},
        };
        for (const auto& s : stats) {
            SETPROPERTY(kWinTest, s.bar, "Width", 0);
            SETPROPERTY(kWinTest, s.caption, "Caption", s.text);
        }
    }
    for (const char* clock : {"lblTT", "lblTQ"}) {
        SETPROPERTY(kWinTest, clock, "Caption", "000");
        SETPROPERTY(kWinTest, clock, "FontColor", core::Rgb{0, 128, 0});
    }
    releaseAnswerEntry();
}

} // namespace

void ENDTEMA(int mode) {
    core::GlobalState& g = core::state();
    const RunTicket run;
    if (!run.current()) {
        return; // no run, or its end is under way
    }
    const std::optional<int> ending = confirmEnd(mode, g.LALLQUE);
    // The clock may have ended the run while the candidate was asked.
    if (!ending || !run.current()) {
        return;
    }
    mode = *ending;
    showChanges();
    if (!run.current()) {
        return;
    }
    // From here on the run has one end, this one: no waiting handler of the run goes on after its wait.
    beginRunEnd();
    g.TIME2 = core::nowTime();
    SETPROPERTY(kWinTest, "TmrTst", "Enabled", false);
    OTED(false);
    announceEnd(mode);

    RunEnd end;
    end.txtFio = boxText("txtFio");
    end.txtGrup = boxText("txtGrup");
    end.txtDolgn = boxText("txtDolgn");
    end.NAMETEST = g.NAMETEST;
    end.ASECTIONSEL = g.ASECTIONSEL;
    end.KOLQUETEST = g.KOLQUETEST;
    end.TIMETEST = g.TIMETEST;
    end.TIME1 = g.TIME1;
    end.TIME2 = g.TIME2;
    end.CPROCBALL = g.CPROCBALL;
    end.ARESULT = g.ARESULT;
    end.SETT = g.SETT;
    end.PRTONLYF = g.PRTONLYF;
    protocol::ProtocolSetup setup = protocolSetup(g.PATHAPP, g.playedProgram, g.SETT.L("P_ISET"));
    setup.whileWaiting = showChanges; // the window repaints while another program holds the folder
    const EndOfRun result = finishRun(g.TEST, end, setup);
    g.AKOLOTV = result.tally.AKOLOTV;

    returnToIdle();
    DOMETHOD(kWinTest, "Grid1", "Refresh");
    finishRunEnd();
    g.LALLQUE = false;
    if (PageView* v = pageView(kWinTest, "Browser")) {
        v->setBodyHtml(result.resultPage);
    }
    setValue("txtFio", kWinTest, "");
    setFocus("txtFio", kWinTest);
    SETPROPERTY(kWinTest, "Start", "Caption", "Старт тест"_w);
    SETPROPERTY(kWinTest, "Start", "BackColor", g.ACLR[1]);
}

} // namespace kv::player::ui
