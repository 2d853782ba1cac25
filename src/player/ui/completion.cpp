#include "player/ui/completion.h"

#include "core/cp1251.h"
#include "core/datetime.h"
#include "core/dialogs.h"
#include "core/state.h"
#include "forms/forms.h"
#include "player/drawing.h"
#include "player/ui/question.h"
#include "player/ui/wintest.h"

namespace kv::player::ui {

using namespace kv::forms;

void ENDTEMA(int mode) {
    core::GlobalState& g = core::state();
    if (mode == 0) {
        if (g.LALLQUE) {
            mode = 2;
        } else if (core::MSGMY("Вы хотите прервать тестирование ?"_w, {std::string("Да"_w), std::string("Нет"_w)}) !=
                   1) {
            return;
        }
    }
    pumpEvents();
    g.TIME2 = core::nowTime();
    SETPROPERTY(kWinTest, "TmrTst", "Enabled", false);
    OTED(false);
    if (mode == 1) {
        core::MSGMY("Ваше время вышло !"_w);
    }

    // Back to idle.
    for (const char* field : {"txtGrup", "txtDolgn", "txtFio"}) {
        enableControl(field, kWinTest);
    }
    SETPROPERTY(kWinTest, "lblNQ", "Caption", "");
    for (const char* clock : {"lblTT", "lblTQ"}) {
        SETPROPERTY(kWinTest, clock, "Caption", "000");
        SETPROPERTY(kWinTest, clock, "FontColor", core::Rgb{0, 128, 0});
    }
    resetQuestions(g.TEST);
    DOMETHOD(kWinTest, "Grid1", "Refresh");
    g.LTEMA = false;
    g.LALLQUE = false;
    setValue("txtFio", kWinTest, "");
    setFocus("txtFio", kWinTest);
    SETPROPERTY(kWinTest, "Start", "Caption", "Старт тест"_w);
    SETPROPERTY(kWinTest, "Start", "BackColor", g.ACLR[1]);
}

} // namespace kv::player::ui
