#include "player/ui/entrycheck.h"

#include "core/cp1251.h"
#include "core/datetime.h"
#include "core/dialogs.h"
#include "core/number.h"
#include "core/qtext.h"
#include "core/state.h"
#include "core/text.h"
#include "forms/forms.h"
#include "player/answerentry.h"
#include "player/answerstate.h"
#include "player/questionpage.h"
#include "player/runticket.h"
#include "player/testreport.h"
#include "player/ui/planwindow.h"
#include "player/ui/question.h"
#include "player/ui/wintest.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace kv::player::ui {

using namespace kv::forms;

namespace {

// The drawing of variants and list orders in the check starts here, so that a check gives the same lines
// each time.
constexpr std::uint64_t kCheckSeed = 1;
// A variant or list question is opened at most this many times per variant or list place; an opening that
// draws what has been checked already goes on to the next.
constexpr int kOpeningsPerDraw = 12;
// Clicks on a sequence or correspondence label before its symbol counts as never coming.
constexpr int kMaxLabelClicks = 2 * kLabelCount + 2;

// The parts of the global state the check changes, put back when it ends.
class RunStateGuard {
public:
    RunStateGuard() {
        const core::GlobalState& g = core::state();
        test_ = g.TEST;
        sett_ = g.SETT;
        rng_ = g.rng;
        ltema_ = g.LTEMA;
        runEnding_ = g.runEnding;
        lallque_ = g.LALLQUE;
        kolquetest_ = g.KOLQUETEST;
        textque_ = g.TEXTQUE;
        buthint_ = g.BUTHINT;
        abutot_ = g.ABUTOT;
        nlotv_ = g.NLOTV;
        aotvzsel_ = g.AOTVZSEL;
        aotvzval_ = g.AOTVZVAL;
        rndz_ = g.RNDZ;
        cotvspis_ = g.COTVSPIS;
        arczona_ = g.ARCZONA;
        cpictbut0_ = g.CPICTBUT0;
        cpictbut1_ = g.CPICTBUT1;
        clrfs_ = g.CLRFS;
        bfrcolor_ = g.BFRCOLOR;
    }
    ~RunStateGuard() {
        core::GlobalState& g = core::state();
        g.TEST = std::move(test_);
        g.SETT = std::move(sett_);
        g.rng = rng_;
        g.LTEMA = ltema_;
        g.runEnding = runEnding_;
        g.LALLQUE = lallque_;
        g.KOLQUETEST = kolquetest_;
        g.TEXTQUE = std::move(textque_);
        g.BUTHINT = std::move(buthint_);
        g.ABUTOT = std::move(abutot_);
        g.NLOTV = nlotv_;
        g.AOTVZSEL = std::move(aotvzsel_);
        g.AOTVZVAL = std::move(aotvzval_);
        g.RNDZ = rndz_;
        g.COTVSPIS = std::move(cotvspis_);
        g.ARCZONA = arczona_;
        g.CPICTBUT0 = std::move(cpictbut0_);
        g.CPICTBUT1 = std::move(cpictbut1_);
        g.CLRFS = clrfs_;
        g.BFRCOLOR = bfrcolor_;
    }
    RunStateGuard(const RunStateGuard&) = delete;
    RunStateGuard& operator=(const RunStateGuard&) = delete;

private:
    core::QuestionTable test_;
    core::DbTable sett_;
    core::Random rng_;
    bool ltema_ = false, runEnding_ = false, lallque_ = false;
    int kolquetest_ = 0;
    std::string textque_, buthint_, abutot_;
    int nlotv_ = 0;
    std::vector<std::string> aotvzsel_, aotvzval_;
    int rndz_ = 1;
    std::string cotvspis_;
    std::array<int, 2> arczona_{};
    std::string cpictbut0_, cpictbut1_;
    core::Rgb clrfs_{};
    core::Rgb (*bfrcolor_)(const core::Question&) = nullptr;
};

// The messages of the check's run: a refusal of an answer is kept; the two-button box at the end of the
// questions is answered with going on, so that the run never ends.
class CheckDialogs : public core::CollectingDialogs {
public:
    int MSGMY(std::string_view text, const std::vector<std::string>& buttons) override {
        if (buttons.size() == 2) {
            return 1;
        }
        return CollectingDialogs::MSGMY(text, buttons);
    }
};

// The settings of the check's run: any number of attempts, no automatic next question, the list open after
// each answer. The settings of the test itself change nothing in entry or judging.
core::DbTable checkSettings() {
    core::DbTable t({{"Q_REP", 'N', 1, 0},
                     {"Q_AUTO", 'L', 1, 0},
                     {"Q_NEXT", 'L', 1, 0},
                     {"Q_HINT", 'L', 1, 0},
                     {"Q_IND", 'N', 1, 0},
                     {"STYLE_", 'N', 1, 0},
                     {"SIZE_SCR", 'N', 1, 0},
                     {"T_STAT", 'L', 1, 0}});
    t.appendBlank();
    t.setN(0, "Q_REP", 9);
    t.setN(0, "Q_IND", 1);
    t.setN(0, "STYLE_", 1);
    t.setN(0, "SIZE_SCR", 1);
    t.setL(0, "T_STAT", true);
    return t;
}

// ---- input as the candidate gives it ----

QWidget* control(const std::string& name, const std::string& window = kWinTest) {
    return isControlDefined(name, window) ? widgetOf(window, name) : nullptr;
}

// Whether the candidate can reach the control: it is there, it would show with its window and it is enabled.
bool reachable(QWidget* w) {
    return w && w->isVisibleTo(w->window()) && w->isEnabled();
}

void sendKey(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}

// Types a text key by key into a control; false when the candidate cannot reach it.
bool typeInto(const std::string& name, std::string_view cp1251) {
    QWidget* w = control(name);
    if (!reachable(w)) {
        return false;
    }
    for (const QChar c : core::toQString(cp1251)) {
        sendKey(w, c.toUpper().unicode(), QString(c));
    }
    return true;
}

// A left click on a control at a point (its middle when none is given); false when the candidate cannot
// reach it.
bool click(const std::string& name, const std::string& window = kWinTest, std::optional<QPoint> point = {}) {
    QPointer<QWidget> w = control(name, window);
    if (!reachable(w)) {
        return false;
    }
    const QPointF at = point ? QPointF(*point) : QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    if (w) {
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &release);
    }
    return true;
}

// Keeps every window but the test window off the screen while it lives: the plan window the check opens is
// made, laid out and driven like a shown one, but the screen never shows it (the check may run in the
// authoring window's session).
class OffScreen : public QObject {
public:
    OffScreen() { QCoreApplication::instance()->installEventFilter(this); }
    ~OffScreen() override { QCoreApplication::instance()->removeEventFilter(this); }
    OffScreen(const OffScreen&) = delete;
    OffScreen& operator=(const OffScreen&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->isWindow() && w != widgetOf(kWinTest)) {
                w->setAttribute(Qt::WA_DontShowOnScreen);
            }
        }
        return false;
    }
};

std::string caption(const std::string& name) {
    return GETPROPERTY(kWinTest, name, "Caption").toString();
}

// What the entry box shows.
std::string boxText() {
    return isControlDefined("txtDV", kWinTest) ? GETPROPERTY(kWinTest, "txtDV", "DisplayValue").toString()
                                               : std::string();
}

// ---- one question ----

class QuestionDriver {
public:
    QuestionDriver(std::size_t rec, CheckDialogs& dialogs)
        : rec_(rec), q_(core::state().TEST.record(rec)), key_(questionKey(q_.A_TRUE)), dialogs_(dialogs) {}

    std::optional<KeyProblem> run() {
        if (auto p = keyProblem(q_)) {
            problem_ = std::move(p);
        } else {
            switch (answerKind(q_.A_TYPE)) {
            case AnswerKind::Options:
                options();
                break;
            case AnswerKind::Text:
                text();
                break;
            case AnswerKind::Number:
                number();
                break;
            case AnswerKind::Date:
                date();
                break;
            case AnswerKind::Sequence:
            case AnswerKind::Correspondence:
                labels();
                break;
            case AnswerKind::List:
                list();
                break;
            case AnswerKind::Variant:
                variant();
                break;
            case AnswerKind::Plan:
                plan();
                break;
            }
        }
        if (!problem_) {
            return std::nullopt;
        }
        problem_->qNum = q_.Q_NUM;
        problem_->words = questionWords(core::state().TEXTTEST, q_.Q_NUM);
        return problem_;
    }

private:
    void fail(std::string problem, std::string hint) {
        if (!problem_) {
            problem_ = KeyProblem{0, {}, std::move(problem), std::move(hint)};
        }
    }

    // The question's record as unanswered, so that each answer is its first and the run never runs out of
    // questions or attempts.
    void clearAnswer() {
        core::QuestionTable& t = core::state().TEST;
        t.set(rec_, &core::Question::TYPE_OTVET, 0);
        t.set(rec_, &core::Question::ATT_Q, 0);
        t.set(rec_, &core::Question::FACT_ANS, std::string());
        t.set(rec_, &core::Question::HINT_, 0);
    }

    // Opens the question as the candidate does: its row picked in the question list, then Enter.
    bool open() {
        clearAnswer();
        dialogs_.messages.clear();
        setValue("Grid1", kWinTest, static_cast<int>(rec_) + 1);
        sendKey(widgetOf(kWinTest, "Grid1"), Qt::Key_Return);
        if (core::state().TEST.current() != rec_ || !GETPROPERTY(kWinTest, "OtR", "Enabled").toBool()) {
            const std::string why = dialogs_.messages.empty() ? std::string() : ": «"_w + dialogs_.messages[0] + "»"_w;
            fail("вопрос не открывается"_w + why, "Проверьте текст вопроса"_w);
            return false;
        }
        return true;
    }

    struct Outcome {
        bool pressed = false;
        std::string refusal; // the message of a refused answer
        bool right = false;
        std::string answer; // the answer as recorded
    };

    // Presses "Ответ готов" and reads what the player made of the entry from the question's record.
    Outcome press() {
        Outcome o;
        dialogs_.messages.clear();
        if (!click("OtR")) {
            return o;
        }
        o.pressed = true;
        const core::Question& q = core::state().TEST.record(rec_);
        if (q.ATT_Q == 0) {
            o.refusal = dialogs_.messages.empty() ? std::string("?") : dialogs_.messages[0];
        } else {
            o.right = q.TYPE_OTVET == 2;
            o.answer = std::string(core::rtrim(q.FACT_ANS));
        }
        clearAnswer();
        return o;
    }

    // The entry made for the key's right answer, what: how a line names it; false when it was not judged right.
    bool judgedRight(const std::string& what) {
        const Outcome o = press();
        if (!o.pressed) {
            fail("кнопка «Ответ готов» не нажимается"_w, "Проверьте ключ вопроса"_w);
        } else if (!o.refusal.empty()) {
            fail("верный ответ "_w + what + " не принимается: «"_w + o.refusal + "»"_w, "Проверьте ключ вопроса"_w);
        } else if (!o.right) {
            fail("верный ответ "_w + what + " засчитывается как неверный (записан ответ «"_w + o.answer + "»)"_w,
                 "Проверьте ключ вопроса"_w);
        }
        return !problem_;
    }

    // The entry made for a wrong answer: a problem when it is judged right.
    void judgedWrong() {
        const Outcome o = press();
        if (o.pressed && o.refusal.empty() && o.right) {
            fail("неверный ответ «"_w + o.answer + "» засчитывается как верный"_w, "Проверьте ключ вопроса"_w);
        }
    }

    // Types text into the entry box of the open question; false (with the problem) when the box is not there.
    bool typeAnswer(std::string_view text) {
        if (!typeInto("txtDV", text)) {
            fail("поле ответа недоступно"_w, "Проверьте тип ответа"_w);
            return false;
        }
        return true;
    }

    void options() {
        const std::string k = core::upper(key_);
        const std::size_t n = std::min<std::size_t>(k.size(), kLabelCount);
        std::string right(n, '0');
        for (std::size_t i = 0; i < n; ++i) {
            right[i] = k[i] == '1' ? '1' : '0';
        }
        std::string wrong = right;
        toggleTile(wrong, 1);
        if (wrong.find('1') == std::string::npos) {
            wrong = right;
            toggleTile(wrong, 2);
        }
        const auto pressTiles = [this](const std::string& tiles) {
            for (std::size_t i = 0; i < tiles.size(); ++i) {
                if (tiles[i] == '1' && !click("LOt" + std::to_string(i + 1))) {
                    fail("плитку "_w + std::to_string(i + 1) + " нажать нельзя"_w, "Отметьте верные варианты ответа"_w);
                    return false;
                }
            }
            return true;
        };
        if (!open() || !pressTiles(right) || !judgedRight("«"_w + key_ + "»"_w)) {
            return;
        }
        if (n > 1 && open() && pressTiles(wrong)) {
            judgedWrong();
        }
    }

    void text() {
        // The first alternative of the key, as the author wrote it.
        const std::string single = core::replaceAll(key_, "==", "=");
        const std::string first(
            core::alltrim(key_.find("==") == std::string::npos ? key_ : core::tokenPick(single, 1, "=")));
        if (first.empty()) {
            fail("ключ пуст: ответ ввести нельзя"_w, "Впишите верный ответ"_w);
            return;
        }
        if (!open() || !typeAnswer(first)) {
            return;
        }
        const std::string typed = boxText();
        if (typed != first) {
            if (typed.size() < first.size()) {
                fail("ответ длиннее "_w + std::to_string(typed.size()) + " символов не помещается в поле"_w,
                     "Сократите ответ"_w);
            } else {
                fail("ответ «"_w + first + "» вводится как «"_w + typed + "»"_w, "Проверьте ключ вопроса"_w);
            }
            return;
        }
        if (!judgedRight("«"_w + first + "»"_w)) {
            return;
        }
        // A mark in front, so that it stays in a box that the right answer fills.
        if (open() && typeAnswer("#" + first)) {
            judgedWrong();
        }
    }

    void number() {
        const NumberMask mask = numberMaskOfKey(key_);
        const bool range = key_.find('=') != std::string::npos;
        std::vector<std::string> targets;
        if (range) {
            targets = {core::tokenPick(key_, 1, "="), core::tokenPick(key_, 2, "=")};
        } else {
            targets = {key_};
        }
        for (const std::string& target : targets) {
            const std::string written(core::alltrim(target));
            if (!open() || !typeAnswer(written)) {
                return;
            }
            const std::string typed(core::alltrim(boxText()));
            if (typed != written) {
                const std::string hint = written.find(',') != std::string::npos
                                             ? "Пишите десятичную точку, а не запятую"_w
                                         : range ? "Поле берёт число знаков из нижней границы: запишите её с ведущими "
                                                   "нулями (005=100)"_w
                                                 : "Запишите число цифрами"_w;
                fail("число «"_w + written + "» нельзя ввести в поле с маской "_w + mask.picture + " (вводится «"_w +
                         typed + "»)"_w,
                     hint);
                return;
            }
            if (!judgedRight("«"_w + written + "»"_w)) {
                return;
            }
        }
        // A wrong number: one past the upper bound, else one below the lower, whichever the box takes.
        for (const double w : {core::val(targets.back()) + 1, core::val(targets.front()) - 1}) {
            const std::string text(core::alltrim(maskedNumberText(w, mask)));
            if (!open() || !typeAnswer(text)) {
                return;
            }
            if (core::alltrim(boxText()) == text) {
                judgedWrong();
                return;
            }
        }
    }

    void date() {
        core::Date d;
        core::parseDate(key_, d);
        const std::string right = core::formatDate(d);
        const auto enter = [this](const std::string& date) {
            return open() && typeAnswer(core::replaceAll(date, ".", ""));
        };
        if (!enter(right)) {
            return;
        }
        const std::string typed = getValue("txtDV", kWinTest).toString();
        if (typed != right) {
            fail("дату «"_w + right + "» нельзя ввести в поле (вводится «"_w + typed + "»)"_w,
                 "Запишите дату как дд.мм.гггг"_w);
            return;
        }
        if (judgedRight("«"_w + right + "»"_w) && enter(right == "01.01.2000" ? "02.01.2000" : "01.01.2000")) {
            judgedWrong();
        }
    }

    // Clicks each label until it shows its symbol of the key; false (with the problem) when one never does.
    bool setLabels(const std::string& k, std::size_t n, bool sequence) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::string name = "lblAn" + std::to_string(i + 1);
            for (int clicks = 0;; ++clicks) {
                const std::string shown = caption(name);
                if (!shown.empty() && shown.back() == k[i]) {
                    break;
                }
                if (clicks == kMaxLabelClicks || !click(name)) {
                    fail("символ «"_w + std::string(1, k[i]) + "» ключа «"_w + key_ + "» не появляется на метке "_w +
                             std::to_string(i + 1),
                         sequence ? "Ключ последовательности - цифры от 1 до длины ключа"_w
                                  : "Ключ соответствия - буквы АБВГДЕЖЗИ или цифры 1-9"_w);
                    return false;
                }
            }
        }
        return true;
    }

    void labels() {
        const bool sequence = answerKind(q_.A_TYPE) == AnswerKind::Sequence;
        const std::string k = core::upper(key_);
        const std::size_t n = std::min<std::size_t>(k.size(), kLabelCount);
        if (!open() || !setLabels(k, n, sequence) || !judgedRight("«"_w + key_ + "»"_w)) {
            return;
        }
        // One click more on the first label: another reading, when the label has another symbol to show.
        if (!open() || !setLabels(k, n, sequence)) {
            return;
        }
        const std::string before = caption("lblAn1");
        if (click("lblAn1") && caption("lblAn1") != before) {
            judgedWrong();
        }
    }

    // Picks place `at` (from 1) of the drop-down list with the keyboard: Home, then Down.
    bool pick(int at) {
        QWidget* box = control("cboSpis");
        if (!reachable(box)) {
            return false;
        }
        sendKey(box, Qt::Key_Home);
        for (int i = 1; i < at; ++i) {
            sendKey(box, Qt::Key_Down);
        }
        return getValue("cboSpis", kWinTest).toInt() == at;
    }

    void list() {
        core::Random rng(kCheckSeed);
        const ShuffledList ref = shuffleList(key_, rng);
        const std::string rightItem = ref.items.at(static_cast<std::size_t>(std::atoi(ref.correct.c_str()) - 1));
        const int n = static_cast<int>(ref.items.size());
        std::vector<bool> rightAt(static_cast<std::size_t>(n), false);
        bool wrongDone = n < 2;
        for (int opening = 0; opening < kOpeningsPerDraw * n; ++opening) {
            if (wrongDone && std::all_of(rightAt.begin(), rightAt.end(), [](bool b) { return b; })) {
                return;
            }
            if (!open()) {
                return;
            }
            auto* box = qobject_cast<QComboBox*>(control("cboSpis"));
            if (!box) {
                fail("список ответов не построен"_w, "Проверьте ключ вопроса"_w);
                return;
            }
            // The candidate picks the first item that reads as the right one, and any other as a wrong answer.
            int at = 0, other = 0;
            for (int i = 0; i < box->count(); ++i) {
                const bool same = core::fromQString(box->itemText(i)) == rightItem;
                if (same && at == 0) {
                    at = i + 1;
                } else if (!same && other == 0) {
                    other = i + 1;
                }
            }
            if (at == 0) {
                fail("верного элемента «"_w + rightItem + "» нет в списке"_w, "Проверьте ключ вопроса"_w);
                return;
            }
            const std::string what = "«"_w + rightItem + "»"_w;
            if (!rightAt[static_cast<std::size_t>(at - 1)]) {
                if (!pick(at)) {
                    fail("элемент "_w + what + " выбрать нельзя"_w, "Проверьте ключ вопроса"_w);
                    return;
                }
                if (!judgedRight(what + " на месте "_w + std::to_string(at))) {
                    return;
                }
                rightAt[static_cast<std::size_t>(at - 1)] = true;
            } else if (!wrongDone) {
                wrongDone = true;
                if (other != 0 && pick(other)) {
                    judgedWrong();
                }
            }
        }
    }

    void variant() {
        const Variants v = parseVariants(key_);
        const int usable = usableVariants(v);
        std::map<int, bool> rightDone, wrongDone; // by variant number
        for (int opening = 0; opening < kOpeningsPerDraw * usable && !problem_; ++opening) {
            if (static_cast<int>(wrongDone.size()) == usable) {
                return;
            }
            if (!open()) {
                return;
            }
            const core::GlobalState& g = core::state();
            const int n = g.RNDZ;
            const std::string answer(core::alltrim(drawnState().variantAnswer));
            const std::string left = leftPlaceholder(pageText(g.TEXTQUE));
            if (!left.empty()) {
                fail("в варианте "_w + std::to_string(n) + " нет значения для "_w + left,
                     "Дайте каждому варианту значения для всех мест Z"_w);
                return;
            }
            const bool number = variantTakesNumber(answer);
            if (!rightDone[n]) {
                if (!typeAnswer(answer)) {
                    return;
                }
                if (core::alltrim(boxText()) != answer) {
                    fail("ответ варианта "_w + std::to_string(n) + " «"_w + answer +
                             "» нельзя ввести в поле с маской "_w + numberMask(answer).picture,
                         "Пишите десятичную точку, а не запятую"_w);
                    return;
                }
                if (judgedRight("варианта "_w + std::to_string(n) + " «"_w + answer + "»"_w)) {
                    rightDone[n] = true;
                }
            } else if (!wrongDone.contains(n)) {
                wrongDone[n] = true;
                const std::string wrong =
                    number ? std::string(core::alltrim(maskedNumberText(core::val(answer) + 1, numberMask(answer))))
                           : "#" + answer;
                if (typeAnswer(wrong)) {
                    judgedWrong();
                }
            }
        }
    }

    // Opens the plan window with "План" as the candidate does, clicks its picture at the point `where` picks
    // for the picture's size (no click when it picks none) and presses "Ok". False when the window did not open.
    bool markOnPlan(const std::function<std::optional<QPoint>(QSize)>& where) {
        const OffScreen offScreen;
        bool opened = false;
        // The window waits for the candidate in a loop of its own: the clicks come from a timer inside it.
        QTimer candidate;
        candidate.setInterval(0);
        QObject::connect(&candidate, &QTimer::timeout, [&] {
            QWidget* picture = control("imgPlan", kWinPlanImage);
            if (opened || !picture || !isControlDefined("ButOk", kWinPlan)) {
                return;
            }
            opened = true;
            candidate.stop();
            if (const auto at = where(picture->size())) {
                click("imgPlan", kWinPlanImage, *at);
            }
            click("ButOk", kWinPlan);
            if (isWindowDefined(kWinPlan)) {
                releaseWindow(kWinPlan); // never left waiting
            }
        });
        candidate.start();
        click("twinPlan");
        return opened;
    }

    void plan() {
        double zone[4] = {};
        for (int i = 0; i < 4; ++i) {
            zone[i] = core::val(core::tokenPick(key_, i + 1, " "));
        }
        const auto inside = [&zone](QPoint p) {
            return zone[0] <= p.x() && p.x() <= zone[0] + zone[2] && zone[1] <= p.y() && p.y() <= zone[1] + zone[3];
        };
        if (!open()) {
            return;
        }
        if (!reachable(control("twinPlan"))) {
            fail("у вопроса нет рисунка плана: маркер поставить некуда"_w, "Добавьте к вопросу рисунок плана"_w);
            return;
        }
        // The right marker: in the middle of the part of the zone that lies on the picture.
        std::optional<QPoint> right;
        const bool shown = markOnPlan([&](QSize size) -> std::optional<QPoint> {
            const double left = std::max(zone[0], 0.0), top = std::max(zone[1], 0.0);
            const double rightEdge = std::min(zone[0] + zone[2], size.width() - 1.0);
            const double bottom = std::min(zone[1] + zone[3], size.height() - 1.0);
            if (left > rightEdge || top > bottom) {
                return std::nullopt;
            }
            int row = static_cast<int>(std::ceil((top + bottom) / 2));
            if (row == 10 && bottom >= 11) {
                row = 11; // row 10 reads as no marker
            }
            right = QPoint(static_cast<int>(std::ceil((left + rightEdge) / 2)), row);
            return right;
        });
        if (!shown) {
            const std::string why = dialogs_.messages.empty() ? std::string() : ": «"_w + dialogs_.messages[0] + "»"_w;
            fail("рисунок плана не открывается"_w + why, "Проверьте рисунок плана"_w);
            return;
        }
        if (!right) {
            fail("зона «"_w + key_ + "» не лежит на рисунке: маркер в неё поставить нельзя"_w,
                 "Проверьте координаты зоны"_w);
            return;
        }
        if (!judgedRight("(маркер в точке "_w + std::to_string(right->x()) + " " + std::to_string(right->y()) + ")")) {
            return;
        }
        // A wrong marker: a corner of the picture outside the zone.
        if (!open()) {
            return;
        }
        bool wrong = false;
        markOnPlan([&](QSize size) -> std::optional<QPoint> {
            for (const QPoint c : {QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(0, size.height() - 1),
                                   QPoint(size.width() - 1, size.height() - 1)}) {
                if (!inside(c) && c.y() != 10) {
                    wrong = true;
                    return c;
                }
            }
            return std::nullopt;
        });
        if (wrong) {
            judgedWrong();
        }
    }

    std::size_t rec_;
    core::Question q_;
    std::string key_;
    CheckDialogs& dialogs_;
    std::optional<KeyProblem> problem_;
};

// Runs the questions in a defined check window.
std::vector<KeyProblem> driveQuestions(CheckDialogs& dialogs) {
    core::GlobalState& g = core::state();
    const std::vector<std::size_t> records = g.TEST.visible();
    g.KOLQUETEST = static_cast<int>(records.size());
    beginRun();
    enableControl("Grid1", kWinTest);
    DOMETHOD(kWinTest, "Grid1", "Refresh");
    std::vector<KeyProblem> out;
    for (const std::size_t rec : records) {
        if (auto p = QuestionDriver(rec, dialogs).run()) {
            out.push_back(std::move(*p));
        }
    }
    std::sort(out.begin(), out.end(), [](const KeyProblem& a, const KeyProblem& b) { return a.qNum < b.qNum; });
    return out;
}

} // namespace

KeyCheckResult checkKeysInTestWindow() {
    // Without any application, one is made for the check on the platform that needs no display.
    std::unique_ptr<QApplication> own;
    int argc = 3;
    char arg0[] = "kvarton", arg1[] = "-platform", arg2[] = "offscreen";
    char* argv[] = {arg0, arg1, arg2, nullptr};
    if (!QCoreApplication::instance()) {
        own = std::make_unique<QApplication>(argc, argv);
    } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return {{}, "Ответы не проверены: программа запущена без окон"_w};
    }
    if (isWindowDefined(kWinTest)) {
        return {{}, "Ответы не проверены: окно теста уже открыто"_w};
    }
    KeyCheckResult result;
    {
        const RunStateGuard keep;
        CheckDialogs dialogs;
        const core::DialogsScope scope(dialogs);
        core::GlobalState& g = core::state();
        g.SETT = checkSettings();
        g.rng = core::Random(kCheckSeed);
        g.BFRCOLOR = nullptr;
        setAnswerStartValues();
        if (!defineTestWindow(TestWindowUse::KeyCheck)) {
            result.error = "Ответы не проверены: окно теста не построено"_w;
            return result;
        }
        result.problems = driveQuestions(dialogs);
        releaseWindow(kWinTest);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

std::vector<std::string> keyCheckLines() {
    const KeyCheckResult r = checkKeysInTestWindow();
    std::vector<std::string> lines;
    if (!r.error.empty()) {
        lines.push_back(r.error);
    }
    for (const KeyProblem& p : r.problems) {
        lines.push_back(problemLine(p));
    }
    return lines;
}

int checkCommand(const std::string& path, std::ostream& out) {
    return player::checkCommand(path, out, keyCheckLines);
}

std::string checkBuiltTest(const std::string& path) {
    return player::checkBuiltTest(path, keyCheckLines);
}

} // namespace kv::player::ui
