#pragma once
// Judging an answer: what an entry means for a question's key and answer type, the entries that are refused
// with a message, the text recorded for the answer, the update of the question's record, the statistics of
// the running test and the choice of the next question. No control is read here: the caller reads the answer
// panel into an Entry (or a tool supplies one) and shows the messages. Texts are Windows-1251.

#include "core/cp1251.h"
#include "core/questiontable.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kv::player {

inline constexpr std::string_view kMsgNothingChosen = "Вы не выбрали ответ !"_w;
inline constexpr std::string_view kMsgNothingEntered = "Вы не ввели ответ !"_w;
inline constexpr std::string_view kMsgNoMarker = "Не установлен маркер!"_w;

// What the candidate entered, as read from the answer panel. Only the part of the question's type is read.
struct Entry {
    std::string tiles;     // option choice: the nine tile states ("0"/"1" each), ABUTOT
    std::string text;      // text answer, or a variant in a text box: the entry box's text
    double number = 0;     // number answer, or a variant in a number box: the box's number
    std::string date;      // date answer: "dd.mm.yyyy", empty when no date is set
    std::string labels;    // sequence, correspondence: the last character of each label's caption, joined
    int listPosition = 0;  // list choice: the 1-based position selected
    std::string listItem;  // list choice: the text of the selected item
    int markerRow = 10;    // plan zone: ARCZONA row; 10 is no marker
    int markerColumn = 10; // plan zone: ARCZONA column
};

// What the opening of the question drew, which the judging of some types needs besides the key.
struct DrawnState {
    std::string variantAnswer; // variant substitution: the drawn answer, AOTVZSEL[RNDZ]
    bool variantUsable = true; // the drawn variant had its value group, so the question could be answered
    std::string listPosition;  // list choice: COTVSPIS
};

// The outcome of judging one entry.
struct Verdict {
    std::string refusal;       // not empty: the entry is refused with this message; nothing is recorded
    bool refocusEntry = false; // the refused entry was the entry box's, which takes the focus again
    std::string answer;        // the text recorded for the answer (E)
    bool right = false;

    bool refused() const { return !refusal.empty(); }
};

// Judges an entry for a question of type aType with the stored key aTrue.
Verdict judge(std::string_view aType, std::string_view aTrue, const Entry& entry, const DrawnState& drawn = {});

// Records a judged answer in question rec: TYPE_OTVET (2 right, 1 wrong: the latest attempt decides), ATT_Q
// one more, FACT_ANS with the answer appended after "-" (cut to its width), Q_TXT, and HINT_ set to 1 when
// the hint was opened (never set back).
void recordAnswer(core::QuestionTable& test, std::size_t rec, const Verdict& verdict, std::string_view qTxt,
                  bool hintOpened);

// An answer up to its record: judges the entry for question rec and, unless it is refused, records it with
// the question's own text read from its page (pageHtml, TEXTQUE) and whether the hint was opened (the hint
// button's style height as the page reports it).
Verdict answerQuestion(core::QuestionTable& test, std::size_t rec, const Entry& entry, const DrawnState& drawn,
                       std::string_view pageHtml, bool hintsAllowed, std::string_view hintButtonHeight);

// ---- statistics ----

struct Statistics {
    int right = 0, wrong = 0, left = 0;
    int widthRight = 0, widthWrong = 0, widthLeft = 0; // bar widths in pixels
    std::string captionRight, captionWrong, captionLeft;
};
// Counts over the questions of the running test (the visible records) and the bars for a strip of
// stripWidth pixels (the bars share its width less 4).
Statistics statistics(const core::QuestionTable& test, int questionCount, int stripWidth);

// What happens after an answer once the statistics are made.
enum class AfterAnswer {
    GoOn,            // questions are left unanswered
    AskAttemptsLeft, // every question is answered, some may still be answered again: ask
    End,             // every question is answered and no attempts are left: say so and end
};
AfterAnswer afterAnswer(const core::QuestionTable& test, const Statistics& stats, int qRep);

// The message and buttons of the end of the questions.
inline constexpr std::string_view kMsgAllAnswered = "На все вопросы даны ответы"_w;
inline constexpr std::string_view kMsgAttemptsLeft = "Есть еще попытки"_w;
inline constexpr std::string_view kButtonAnswerEntry = "Ввод ответа"_w;
inline constexpr std::string_view kButtonStopTest = "Стоп тест"_w;

// Decides whether the test goes on after an answer, asking through the program's message box when every
// question is answered: sets LALLQUE then, and returns false when the test must end.
bool goOnAfterAnswer(const core::QuestionTable& test, const Statistics& stats, int qRep);

// The first question without an answer, in the order the list shows them; none when every question has one.
std::optional<std::size_t> firstUnanswered(const core::QuestionTable& test);

} // namespace kv::player
