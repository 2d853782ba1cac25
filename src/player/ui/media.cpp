#include "player/ui/media.h"

#include "core/fileio.h"
#include "core/state.h"
#include "core/text.h"
#include "forms/forms.h"
#include "player/mediastore.h"
#include "player/runticket.h"
#include "player/ui/clipwindow.h"
#include "player/ui/planwindow.h"
#include "player/ui/soundplayer.h"
#include "player/ui/wintest.h"

#include <QWidget>

#include <string>

namespace kv::player::ui {

using namespace kv::forms;

namespace {

constexpr const char* kPlay1 = "Play1";

// The sound player belongs to the test window and goes with it.
SoundPlayer* play1() {
    QWidget* window = widgetOf(kWinTest);
    return window ? dynamic_cast<SoundPlayer*>(window->findChild<QObject*>(kPlay1, Qt::FindDirectChildrenOnly))
                  : nullptr;
}

// A media file of the test in the scratch folder, written there from the test's container file on first use:
// the stored name is Windows-1251, the file has the platform's name for it.
std::filesystem::path mediaFile(std::string_view cp1251Name) {
    const std::string_view name = core::alltrim(cp1251Name);
    extractMedia(name);
    return core::fsPath(core::state().PATHTMP + core::platformName(name));
}

// The open question's record, or nothing when no question is open.
const core::Question* openQuestion() {
    const core::GlobalState& g = core::state();
    const std::size_t rec = g.TEST.current();
    return runLive() && rec < g.TEST.recordCount() ? &g.TEST.record(rec) : nullptr;
}

} // namespace

void createSoundPlayer() {
    QWidget* window = widgetOf(kWinTest);
    if (window && !play1()) {
        auto* player = new SoundPlayer(window);
        player->setObjectName(kPlay1);
    }
}

void openSound(std::string_view cp1251Name) {
    if (SoundPlayer* p = play1()) {
        p->open(mediaFile(cp1251Name));
    }
}

void stopSound() {
    if (SoundPlayer* p = play1()) {
        p->stop();
    }
}

void playSound() {
    if (SoundPlayer* p = play1()) {
        p->play();
    }
}

void showPlan() {
    const core::Question* q = openQuestion();
    if (!q || core::alltrim(q->F_PLAN).empty()) {
        return;
    }
    core::GlobalState& g = core::state();
    const RunTicket run;
    const std::size_t rec = g.TEST.current();
    const char type = q->A_TYPE.empty() ? ' ' : q->A_TYPE[0];
    const PlanResult r = PLANTEST(mediaFile(q->F_PLAN), type, PlanPoint{g.ARCZONA[0], g.ARCZONA[1]});
    // The marker belongs to the question that was open when the plan was shown, in a run still going.
    if (!r.shown || !run.current() || g.TEST.current() != rec) {
        return;
    }
    g.ARCZONA = {r.zona.row, r.zona.col};
    if (r.markerSet && isControlDefined("lblPla", kWinTest)) {
        SETPROPERTY(kWinTest, "lblPla", "Caption", std::string(markerSetCaption()));
    }
}

void showClip() {
    const core::Question* q = openQuestion();
    if (q && !core::alltrim(q->F_CLIP).empty()) {
        SHOWCLIP(mediaFile(q->F_CLIP));
    }
}

} // namespace kv::player::ui
