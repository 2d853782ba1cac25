#include "player/ui/question.h"

#include "core/state.h"
#include "core/text.h"
#include "forms/forms.h"
#include "forms/pageview.h"
#include "player/loader.h"
#include "player/ui/teststart.h"
#include "player/ui/wintest.h"

namespace kv::player::ui {

using namespace kv::forms;

void OTED(bool /*show*/) {
    SETPROPERTY(kWinTest, "TmrQ", "Enabled", false);
    SETPROPERTY(kWinTest, "lblNQ", "Caption", "");
    disableControl("OtR", kWinTest);
}

void CLICKBIL() {
    core::GlobalState& g = core::state();
    if (!g.LTEMA || g.TEST.current() >= g.TEST.recordCount()) {
        return;
    }
    OTED(false);
    const core::Question& q = g.TEST.record(g.TEST.current());
    g.TEXTQUE = questionHtml(g.TEXTTEST, q.Q_NUM);
    if (PageView* v = pageView(kWinTest, "Browser")) {
        v->setBodyHtml(g.TEXTQUE);
    }
    SETPROPERTY(kWinTest, "lblNQ", "Caption", std::string(core::alltrim(q.SHOW_Q)));
    SETPROPERTY(kWinTest, "lblTQ", "Caption", threeDigits(q.TIMER_Q));
    SETPROPERTY(kWinTest, "TmrQ", "Enabled", true);
}

void CLICKBUTOT(const std::string& /*tile*/) {}

void OTREADY() {}

} // namespace kv::player::ui
