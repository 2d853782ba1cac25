/*
 * Opens and answers the questions of "WinTest". CLICKBIL takes the current record, shows its page,
 * resets the answer area with OTED and builds the entry control that answerKind picks: an entry
 * box, the list, the answer labels, the plan prompt or the tiles. OTREADY reads whichever of those
 * controls are defined back into an Entry, has answerQuestion judge it, closes the question with
 * OTED(false), updates the panel through STATIS and may open the next unanswered question. Shared
 * state lives in core::state(): the test table, the tile string ABUTOT, the marker ARCZONA and the
 * settings. Both long handlers take a RunTicket first and check it again after each step that can
 * wait.
 */
#include "player/ui/question.h"

#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/state.h"
#include "core/text.h"
#include "forms/forms.h"
#include "forms/pageview.h"
#include "player/answerentry.h"
#include "player/answerstate.h"
#include "player/judging.h"
#include "player/mediastore.h"
#include "player/questionpage.h"
#include "player/runticket.h"
#include "player/ui/completion.h"
#include "player/ui/media.h"
#include "player/ui/teststart.h"
#include "player/ui/wintest.h"

#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace kv::player::ui {

using namespace kv::forms;

namespace {

// White is the hover colour of the answer labels; black is the text of the list box and of the
// plan prompt.
constexpr core::Rgb kWhite{255, 255, 255};
constexpr core::Rgb kBlack{0, 0, 0};

// The nine answer labels are "lblAn1", "lblAn2" and so on, counted from 1.
std::string labelName(int n) {
    return "lblAn" + std::to_string(n);
}

// Numbered control names, e.g. num("BOt", 3) gives "BOt3".
std::string num(const char* prefix, int n) {
    return prefix + std::to_string(n);
}

// No bound check here: the builders below rely on CLICKBIL having checked current() against
// recordCount().
const core::Question& currentQuestion() {
    const core::GlobalState& g = core::state();
    return g.TEST.record(g.TEST.current());
}

// While the pointer is over a sequence or correspondence label its text turns white, and back to the light
// colour of the scheme when it leaves.
class HoverText : public QObject {
public:
    // The filter is parented to the label it watches, so it is deleted with that label when the
    // control is released.
    HoverText(QWidget* w, std::string control) : QObject(w), control_(std::move(control)) {}

protected:
    // Returns false in every case so the label still gets its events; the colour is set by control
    // name through SETPROPERTY.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Enter || e->type() == QEvent::Leave) {
            const core::Rgb c = e->type() == QEvent::Enter ? kWhite : core::state().ACLR[0];
            SETPROPERTY(kWinTest, control_, "FontColor", c);
        }
        return false;
    }

private:
    std::string control_;
};

// A label of the answer panel that replaces a tile: sunken edge, hand cursor, white text under the pointer.
void decorateAnswerLabel(const std::string& name) {
    setCursor(kWinTest, name, Cursor::Hand);
    if (QWidget* w = widgetOf(kWinTest, name)) {
        if (auto* f = qobject_cast<QFrame*>(w)) {
            f->setFrameShape(QFrame::Panel);
            f->setFrameShadow(QFrame::Sunken);
        }
        w->installEventFilter(new HoverText(w, name));
    }
}

// The entry box "txtDV": a text box of 500 characters across the panel, or a number or date box of half
// that width in its middle.
void defineEntryBox(MaskType type, const std::string& mask) {
    const core::GlobalState& g = core::state();
    const bool text = type == MaskType::String;
    // Both boxes are centred on column 580: the text box spans 380 to 780, the number or date box
    // 480 to 680.
    ControlDef d = masked("txtDV", text ? 380 : 480, 490, text ? 400 : 200, 22, type, mask)
                       .font(text ? "Arial" : "Lucida Console", g.FONT11)
                       .back(g.ACLR[0]);
    if (text) {
        d.maxLength(500);
    }
    defineControl(kWinTest, d);
    if (type == MaskType::Number) {
        // An untouched number box reads 0, which is an answer; the 0 is shown as a hint rather than as
        // text, so that typing does not add digits to it.
        if (auto* e = qobject_cast<QLineEdit*>(widgetOf(kWinTest, "txtDV"))) {
            e->setPlaceholderText("0");
        }
    }
}

// Each control is released only if defined, so nothing happens on the first question or after a
// tile or plan question.
void releaseEntryControls() {
    for (const char* control : {"txtDV", "cboSpis"}) {
        if (isControlDefined(control, kWinTest)) {
            releaseControl(control, kWinTest);
        }
    }
    for (int n = 1; n <= kLabelCount; ++n) {
        if (isControlDefined(labelName(n), kWinTest)) {
            enableControl(labelName(n), kWinTest);
            releaseControl(labelName(n), kWinTest);
        }
    }
}

// Every "BOt" tile shows for an options question, but only the first `numbered` "LOt" labels: with
// numbered 4, "LOt5" onwards stay hidden.
void showTiles(bool tiles, int numbered) {
    for (int n = 1; n <= kLabelCount; ++n) {
        SETPROPERTY(kWinTest, num("BOt", n), "Visible", tiles);
        SETPROPERTY(kWinTest, num("LOt", n), "Visible", tiles && n <= numbered);
    }
}

// The nine sequence or correspondence labels with their first captions; those past the key are empty and
// disabled.
void defineAnswerLabels(const std::vector<std::string>& captions, int fontSize, bool bold,
                        const std::function<void(const std::string&)>& onClick) {
    const core::GlobalState& g = core::state();
    for (int n = 1; n <= kLabelCount; ++n) {
        const std::string name = labelName(n);
        // A key shorter than nine gives empty captions to the rest, which are disabled below and
        // so take no clicks.
        const std::string caption = n <= static_cast<int>(captions.size()) ? captions[n - 1] : std::string();
        // The labels sit 45 apart from column 380, so the ninth ends at 780, the right edge of the
        // text box.
        defineControl(kWinTest, label(name, 380 + 45 * (n - 1), 490, 40, 25)
                                    .caption(caption)
                                    .font("Arial", fontSize, bold)
                                    .color(g.ACLR[0], g.ACLR[2])
                                    .center()
                                    .vcenter()
                                    .onClick([name, onClick] { onClick(name); }));
        decorateAnswerLabel(name);
        if (caption.empty()) {
            disableControl(name, kWinTest);
        }
        redraw(kWinTest, name);
    }
}

std::string captionOf(const std::string& control) {
    return GETPROPERTY(kWinTest, control, "Caption").toString();
}

// What the answer panel holds for question q.
Entry readEntry(const core::Question& q, const DrawnState& drawn) {
    // readStateEntry fills e first; the controls that are defined then add their values to it.
    Entry e;
    readStateEntry(e);
    const AnswerKind kind = answerKind(q.A_TYPE);
    if (isControlDefined("txtDV", kWinTest)) {
        const Value v = getValue("txtDV", kWinTest);
        // The same test ZANSW used to pick a number box for a variant answer, so the value is read
        // the way it was entered.
        const bool number =
            kind == AnswerKind::Number || (kind == AnswerKind::Variant && variantTakesNumber(drawn.variantAnswer));
        if (number) {
            e.number = v.toNumber();
        } else if (kind == AnswerKind::Date) {
            e.date = v.toString();
        } else {
            e.text = v.toString();
        }
    }
    if (isControlDefined("cboSpis", kWinTest)) {
        e.listPosition = getValue("cboSpis", kWinTest).toInt();
        e.listItem = GETPROPERTY(kWinTest, "cboSpis", "DisplayValue").toString();
    }
    if (isControlDefined(labelName(1), kWinTest)) {
        std::vector<std::string> captions;
        for (int n = 1; n <= kLabelCount; ++n) {
            captions.push_back(captionOf(labelName(n)));
        }
        // Only as many labels as the key has characters are read, at most kLabelCount: a key of 5
        // reads "lblAn1" to "lblAn5".
        e.labels = labelReading(captions, std::min<std::size_t>(questionKey(q.A_TRUE).size(), kLabelCount));
    }
    return e;
}

} // namespace

void OTED(bool readyOn) {
    core::GlobalState& g = core::state();
    if (!g.LTEMA) {
        return;
    }
    // The tiles are reset only when one of them is pressed.
    if (g.ABUTOT.find('1') != std::string::npos) {
        RESETBUTOT();
    }
    if (isControlDefined("lblPla", kWinTest)) {
        releaseControl("lblPla", kWinTest);
    }
    stopSound();
    for (const char* button : {"twinSound", "twinPlan", "twinClip"}) {
        disableControl(button, kWinTest);
    }
    // The same point as kNoMarker, so isMarkerSet is false until the plan window places a marker.
    g.ARCZONA = {10, 10};
    SETPROPERTY(kWinTest, "OtR", "Enabled", readyOn);
    if (!readyOn) {
        SETPROPERTY(kWinTest, "lblNQ", "Caption", "");
        // Only a page that is on show is blanked: a page still loading (the description at the start of a
        // test) must show once it has loaded.
        PageView* v = pageView(kWinTest, "Browser");
        if (v && v->readyState() >= 4) {
            v->setBodyHtml("&nbsp;");
        }
    }
    SETPROPERTY(kWinTest, "TmrQ", "Enabled", false);
}

void CLICKBIL() {
    core::GlobalState& g = core::state();
    // The ticket taken here tells, through current(), whether the run this click belongs to is
    // still going after each wait.
    const RunTicket run;
    const std::size_t rec = g.TEST.current();
    if (!run.current() || rec >= g.TEST.recordCount()) {
        return;
    }
    const core::Question& q = g.TEST.record(rec);
    // A question whose attempts, counted against Q_REP, are used up is refused before its page is
    // opened.
    if (attemptsUsed(q, g.SETT.I("Q_REP"))) {
        core::MSGMY(kMsgAttemptsUsed);
        return;
    }
    const std::string error = openQuestionPage(q, g.SETT.L("Q_HINT"));
    if (!error.empty()) {
        core::MSGMY(error);
        return;
    }
    extractMediaOf(g.TEXTQUE); // the pictures the page shows
    // The list is locked before the page is waited for, so that no other question can be chosen meanwhile.
    if (g.SETT.L("Q_NEXT") || g.SETT.I("Q_REP") == 0) {
        disableControl("Grid1", kWinTest);
    }
    if (PageView* v = pageView(kWinTest, "Browser")) {
        v->setBodyHtml(g.TEXTQUE);
    }
    showChanges();
    // The clock may have ended the run while the page was shown, or another question have been chosen.
    if (!run.current() || g.TEST.current() != rec) {
        return;
    }
    // OTED(true) enables "OtR" only now that the page is shown and the run checked; it is called
    // after the page so the old answer area stays until then.
    OTED(true);
    if (!run.current()) {
        return;
    }
    releaseEntryControls();

    if (!core::alltrim(q.F_WAVE).empty()) {
        enableControl("twinSound", kWinTest);
        // openSound only binds the file; "Звук" plays it.
        openSound(q.F_WAVE);
    }
    if (!core::alltrim(q.F_PLAN).empty()) {
        enableControl("twinPlan", kWinTest);
    }
    if (!core::alltrim(q.F_CLIP).empty()) {
        enableControl("twinClip", kWinTest);
    }

    const AnswerKind kind = answerKind(q.A_TYPE);
    if (kind == AnswerKind::Options) {
        // Options questions use the tiles, with NLOTV of them numbered; every other kind hides
        // them all.
        showTiles(true, g.NLOTV);
    } else {
        showTiles(false, 0);
        switch (kind) {
        case AnswerKind::Text:
        case AnswerKind::Number:
        case AnswerKind::Date:
            DIRRECTAN();
            break;
        case AnswerKind::Sequence:
            RANSW();
            break;
        case AnswerKind::Correspondence:
            IANSW();
            break;
        case AnswerKind::List:
            VIBSPISK();
            break;
        case AnswerKind::Variant:
            ZANSW();
            break;
        case AnswerKind::Plan:
            // The plan prompt only tells the candidate; the marker itself is placed in the plan
            // window opened by "План".
            defineControl(kWinTest, label("lblPla", 380, 495, 400, 27)
                                        .caption("Установка маркера на плане"_w)
                                        .font("Arial", g.FONT11, true)
                                        .color(kBlack, g.ACLR[1])
                                        .center());
            redraw(kWinTest, "lblPla");
            break;
        case AnswerKind::Options:
            break;
        }
    }

    if (!run.current()) {
        return; // the question clock never starts after the run
    }
    // "OtR" takes the focus first, so kinds without an entry box still have the ready button
    // focused; a box takes it over below.
    setFocus("OtR", kWinTest);
    SETPROPERTY(kWinTest, "TmrQ", "Enabled", true);
    if (isControlDefined("txtDV", kWinTest)) {
        setFocus("txtDV", kWinTest);
        SETPROPERTY(kWinTest, "txtDV", "CaretPos", 0);
    }
    SETPROPERTY(kWinTest, "lblNQ", "Caption", std::string(core::alltrim(q.SHOW_Q)));
    SETPROPERTY(kWinTest, "lblTQ", "Caption", threeDigits(q.TIMER_Q));
}

void DIRRECTAN() {
    const core::Question& q = currentQuestion();
    switch (answerKind(q.A_TYPE)) {
    case AnswerKind::Number:
        // The number mask comes from the key, so the box accepts the digits the right answer has.
        defineEntryBox(MaskType::Number, numberMaskOfKey(questionKey(q.A_TRUE)).picture);
        break;
    case AnswerKind::Date:
        defineEntryBox(MaskType::Date, {});
        break;
    default:
        defineEntryBox(MaskType::String, {});
        break;
    }
}

void ZANSW() {
    const std::string answer(core::alltrim(drawnState().variantAnswer));
    if (variantTakesNumber(answer)) {
        defineEntryBox(MaskType::Number, numberMask(answer).picture);
    } else {
        defineEntryBox(MaskType::String, {});
    }
    SETPROPERTY(kWinTest, "txtDV", "CaretPos", 1);
}

void VIBSPISK() {
    const core::GlobalState& g = core::state();
    const std::vector<std::string> items = openListChoice(currentQuestion());
    defineControl(kWinTest,
                  comboBox("cboSpis", 380, 490, 400, 22).items(items).font("Arial", g.FONT10).color(kBlack, g.ACLR[0]));
    // The list position is counted from 1; an empty list is left with nothing selected.
    if (!items.empty()) {
        setValue("cboSpis", kWinTest, 1);
    }
}

void RANSW() {
    const std::string key = questionKey(currentQuestion().A_TRUE);
    // Each click turns the label's caption into the next one of the sequence for this key.
    defineAnswerLabels(sequenceCaptions(key), core::state().FONT12, true, [key](const std::string& name) {
        SETPROPERTY(kWinTest, name, "Caption", nextSequenceCaption(captionOf(name), key));
    });
}

void IANSW() {
    const std::string key = questionKey(currentQuestion().A_TRUE);
    const std::string symbols = correspondenceSymbols(key);
    defineAnswerLabels(correspondenceCaptions(key), core::state().FONT11, false,
                       [symbols](const std::string& name) { CHANGEIANSW(name, symbols); });
}

void CHANGEIANSW(const std::string& label, const std::string& alphabet) {
    SETPROPERTY(kWinTest, label, "Caption", nextCorrespondenceCaption(captionOf(label), alphabet));
    // showChanges lets the new caption be drawn at once.
    showChanges();
}

void CLICKBUTOT(const std::string& tile) {
    // toggleStateTile flips the tile in ABUTOT and gives its number from 1, or 0 for a name that
    // is no tile.
    const int n = toggleStateTile(tile);
    if (n == 0) {
        return;
    }
    const core::GlobalState& g = core::state();
    // The tile's picture follows its character in ABUTOT: '1' shows CPICTBUT1, anything else
    // CPICTBUT0.
    SETPROPERTY(kWinTest, num("BOt", n), "Picture", g.ABUTOT[n - 1] == '1' ? g.CPICTBUT1 : g.CPICTBUT0);
    showChanges();
    redraw(kWinTest, num("LOt", n));
}

void RESETBUTOT() {
    core::GlobalState& g = core::state();
    for (int n = 1; n <= kLabelCount; ++n) {
        // Only pressed tiles are repainted; the string is then set to all '0' in one step.
        if (g.ABUTOT[n - 1] != '0') {
            SETPROPERTY(kWinTest, num("BOt", n), "Picture", g.CPICTBUT0);
            showChanges();
            redraw(kWinTest, num("LOt", n));
        }
    }
    g.ABUTOT = std::string(kLabelCount, '0');
}

void OTREADY() {
    core::GlobalState& g = core::state();
    const RunTicket run;
    const std::size_t rec = g.TEST.current();
    if (!run.current() || rec >= g.TEST.recordCount()) {
        return;
    }
    // The drawn state is read once and handed both to readEntry and to answerQuestion, so both see
    // the same variant.
    const DrawnState drawn = drawnState();
    const Entry entry = readEntry(g.TEST.record(rec), drawn);
    std::string hintHeight;
    if (PageView* v = pageView(kWinTest, "Browser")) {
        // The height of the page's hint button "hbut" goes to the judging; an empty string when
        // the page has no such style.
        hintHeight = v->elementStyleHeight("hbut").value_or(std::string());
    }
    // The page was asked while timers ran: a run that ended meanwhile has had its table reset, and the answer
    // belongs to no question of it.
    if (!run.current() || g.TEST.current() != rec) {
        return;
    }
    const Verdict verdict = answerQuestion(g.TEST, rec, entry, drawn, g.TEXTQUE, g.SETT.L("Q_HINT"), hintHeight);
    if (verdict.refused()) {
        core::MSGMY(verdict.refusal);
        // A refused answer records nothing and leaves the question open, and the box gets the
        // focus back only while the run lasts.
        if (run.current() && verdict.refocusEntry && isControlDefined("txtDV", kWinTest)) {
            setFocus("txtDV", kWinTest);
        }
        return;
    }
    if (g.SETT.I("Q_REP") == 0) {
        enableControl("Grid1", kWinTest);
    }
    SETPROPERTY(kWinTest, "TmrQ", "Enabled", false);
    // The list row of the answered record is refreshed before the answer area is closed by
    // OTED(false).
    refreshQuestionRow(rec);
    OTED(false);
    if (!run.current()) {
        return;
    }
    const bool goOn = STATIS();
    // The box of STATIS may have stayed open until the time ran out: that run has had its end.
    if (!run.current()) {
        return;
    }
    if (!goOn) {
        // STATIS said nothing is left to answer, so the test ends.
        ENDTEMA(3);
        return;
    }
    if (g.SETT.L("Q_AUTO")) {
        if (const auto next = firstUnanswered(g.TEST)) {
            g.TEST.go(*next);
            // Grid rows count from 1: record 0 selects row 1.
            setValue("Grid1", kWinTest, static_cast<int>(*next) + 1);
            CLICKBIL();
        }
    }
}

bool STATIS() {
    const core::GlobalState& g = core::state();
    // The bar widths are scaled to the width of "imgPR".
    const Statistics s = statistics(g.TEST, g.KOLQUETEST, controlWidth("imgPR", kWinTest));
    // T_STAT only decides whether the bars are drawn; the answer about going on is computed either
    // way.
    if (g.SETT.L("T_STAT")) {
        const struct {
            const char *bar, *caption;
            int width;
            const std::string& text;
        } bars[] = {{"progQwRF", "lblQwR", s.widthRight, s.captionRight},
                    {"progQwNF", "lblQwN", s.widthWrong, s.captionWrong},
                    {"progQwOF", "lblQwO", s.widthLeft, s.captionLeft}};
        for (const auto& b : bars) {
            SETPROPERTY(kWinTest, b.bar, "Width", b.width);
            SETPROPERTY(kWinTest, b.caption, "Caption", b.text);
        }
    }
    return goOnAfterAnswer(g.TEST, s, g.SETT.I("Q_REP"));
}

} // namespace kv::player::ui
